#include "Writers.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <png.h>

#include "picture/Image.h"

namespace vantrel::artwork {

namespace {

// Little-endian helpers for the icon and bitmap headers.
void put16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put32(Bytes& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// libjpeg reports errors through a callback that must not return.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpegErrorExit(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    std::longjmp(error->jump, 1);
}

// Bytes written by libpng.
void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void pngFlush(png_structp) {}

// Header sizes of the icon file.
constexpr std::uint32_t kIconDirSize = 6;
constexpr std::uint32_t kIconEntrySize = 16;
constexpr std::uint32_t kBitmapInfoSize = 40;
constexpr std::uint16_t kIconType = 1;
constexpr std::uint32_t kIconColours = 16;
constexpr std::uint32_t kIconBitsPerPixel = 4;

std::uint32_t rowBytes(std::uint32_t width, std::uint32_t bitsPerPixel) {
    return (width * bitsPerPixel + 31) / 32 * 4;
}

// BITMAPINFOHEADER, palette, XOR bitmap and AND mask of one icon image.
Bytes iconImageData(const IconImage& image) {
    const auto size = static_cast<std::uint32_t>(image.size);
    const std::uint32_t xorRow = rowBytes(size, kIconBitsPerPixel);
    const std::uint32_t andRow = rowBytes(size, 1);
    Bytes out;
    put32(out, kBitmapInfoSize);
    put32(out, size);
    put32(out, size * 2);  // the XOR bitmap and the AND mask stacked
    put16(out, 1);         // planes
    put16(out, kIconBitsPerPixel);
    put32(out, 0);  // BI_RGB
    put32(out, (xorRow + andRow) * size);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (std::uint32_t rgb : image.palette) {
        out.push_back(static_cast<std::uint8_t>(rgb & 0xFF));
        out.push_back(static_cast<std::uint8_t>((rgb >> 8) & 0xFF));
        out.push_back(static_cast<std::uint8_t>((rgb >> 16) & 0xFF));
        out.push_back(0);
    }
    // Both bitmaps are stored bottom-up.
    for (std::uint32_t y = size; y-- > 0;) {
        Bytes row(xorRow, 0);
        for (std::uint32_t x = 0; x < size; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * size + x;
            // Transparent pixels are black in the XOR bitmap, so AND-then-XOR leaves the screen.
            const std::uint8_t value = image.opaque[at] ? (image.indices[at] & 0x0F) : 0;
            row[x / 2] |= (x % 2 == 0) ? static_cast<std::uint8_t>(value << 4) : value;
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (std::uint32_t y = size; y-- > 0;) {
        Bytes row(andRow, 0);
        for (std::uint32_t x = 0; x < size; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * size + x;
            if (!image.opaque[at]) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

Bytes encodeJpeg(const Raster& raster, int quality) {
    // Everything setjmp may come back to is made before it: a jump skips no destructor.
    const picture::Image image = raster.toImage();
    if (image.empty()) return {};
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;  // the rows of picture::Image as they stand
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.write_JFIF_header = TRUE;
    info.density_unit = 1;  // dots per inch
    info.X_density = 96;
    info.Y_density = 96;
    // Full-resolution chroma: the picture is small and its colour edges are sharp.
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg only reads the rows it is given.
        JSAMPROW row = const_cast<JSAMPLE*>(image.row(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

Bytes encodePng(const Raster& raster) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    // Declared before setjmp: libpng may jump back after the rows are made.
    std::vector<std::uint8_t> rgba = raster.rgba8();
    std::vector<png_bytep> rows(static_cast<std::size_t>(raster.height()));
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(raster.width()),
                 static_cast<png_uint_32>(raster.height()), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    for (int y = 0; y < raster.height(); ++y) {
        rows[static_cast<std::size_t>(y)] = rgba.data() + static_cast<std::size_t>(y) * raster.width() * 4;
    }
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes encodeIco(const std::vector<IconImage>& images) {
    Bytes out;
    put16(out, 0);  // reserved
    put16(out, kIconType);
    put16(out, static_cast<std::uint32_t>(images.size()));
    std::vector<Bytes> data;
    for (const IconImage& image : images) data.push_back(iconImageData(image));
    std::uint32_t offset = kIconDirSize + kIconEntrySize * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        // A size of 256 is written as 0; these images are all smaller.
        out.push_back(static_cast<std::uint8_t>(images[i].size));
        out.push_back(static_cast<std::uint8_t>(images[i].size));
        out.push_back(static_cast<std::uint8_t>(kIconColours));
        out.push_back(0);  // reserved
        put16(out, 1);     // planes
        put16(out, kIconBitsPerPixel);
        put32(out, static_cast<std::uint32_t>(data[i].size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(data[i].size());
    }
    for (const Bytes& block : data) out.insert(out.end(), block.begin(), block.end());
    return out;
}

bool writeFile(const std::string& path, const Bytes& bytes) {
    if (bytes.empty()) return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file.flush());
}

}  // namespace vantrel::artwork
