/*
 * Builds PNG files in memory for the tests. writePng sets up the header and palette for the chosen
 * model, fills all rows from the fixture picture and lets libpng encode them, with appendBytes
 * collecting the output in a byte vector. For sizes that the fixture's data does not match,
 * withPngSize rewrites the header of a finished file and repairs its checksum with crc32Of and
 * putBigEndian.
 */
#pragma once

// PNG fixtures through libpng's writer, and the CRC to patch chunks by hand.

#include <png.h>

#include <array>
#include <cstdint>
#include <vector>

#include "TestPicture.h"

namespace vantrel::picture::testing {

enum class PngModel { Rgb, Rgba, Palette, PaletteWithTransparency, Grey, GreyAlpha, Grey1 };

struct PngOptions {
    PngModel model = PngModel::Rgb;
    // Reaches the header unchanged for every model but Grey1, which forces a depth of 1.
    int bitDepth = 8;  // 16 for Rgb and Rgba too
    bool interlaced = false;
    int width = kPictureWidth;
    int height = kPictureHeight;
    // Fewer than 3 leaves some pixels with an index past the palette, which a refusal test relies
    // on; entries past the third are filler.
    int paletteEntries = 3;  // for the palette models
    // Affects Rgba and GreyAlpha only; palette transparency is fixed by paletteAlpha in writePng.
    bool opaque = false;     // alpha channel written, but 255 everywhere
};

// Coverage of the fixture for the models with alpha: the green pixel fully transparent,
// the red column half transparent, the rest opaque.
inline std::uint8_t pictureAlpha(int x, int y, int width = kPictureWidth, int height = kPictureHeight) {
    // (see pictureColour: the green pixel and the red column)
    if (x == width - 2 && y == height - 2) return 0;
    // Tested after the green pixel, so in a very narrow picture where the two overlap, full
    // transparency wins.
    if (x < 2 && y >= 2) return 128;
    return 255;
}

// Luma as libpng's readers and libjpeg compute it (BT.601, rounded).
inline int greyOfColour(Colour c) {
    // The weights add up to 1000, so white stays 255, and adding 500 rounds to nearest. Pure red
    // gives 76745 / 1000 = 76, pure green 150 and pure blue 29, so of these only green passes the
    // Grey1 threshold of 128.
    return (299 * c.red + 587 * c.green + 114 * c.blue + 500) / 1000;
}

inline void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    // The pointer is the vector that writePng registered with png_set_write_fn. libpng hands over
    // the file in pieces, in order, so appending is enough.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline Bytes writePng(const PngOptions& o) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_check_for_invalid_index(png, 0);  // the hostile fixtures need indices past the palette

    int colourType = PNG_COLOR_TYPE_RGB;
    int channels = 3;
    int depth = o.bitDepth;
    switch (o.model) {
        case PngModel::Rgb:
            break;
        case PngModel::Rgba:
            colourType = PNG_COLOR_TYPE_RGB_ALPHA, channels = 4;
            break;
        case PngModel::Palette:
        case PngModel::PaletteWithTransparency:
            colourType = PNG_COLOR_TYPE_PALETTE, channels = 1;
            break;
        case PngModel::Grey:
            colourType = PNG_COLOR_TYPE_GRAY, channels = 1;
            break;
        case PngModel::GreyAlpha:
            colourType = PNG_COLOR_TYPE_GRAY_ALPHA, channels = 2;
            break;
        case PngModel::Grey1:
            colourType = PNG_COLOR_TYPE_GRAY, channels = 1, depth = 1;
            break;
    }
    // The header comes before the palette and transparency, which depend on its colour type and
    // depth.
    png_set_IHDR(png, info, static_cast<png_uint_32>(o.width), static_cast<png_uint_32>(o.height), depth,
                 colourType, o.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < o.paletteEntries; ++i) {
            const Colour c = i < 3 ? pictureColours()[i] : Colour{7, 7, 7};
            palette.push_back({c.red, c.green, c.blue});
        }
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    // Palette transparency: blue (index 0) opaque, red half, green fully transparent.
    std::array<png_byte, 3> paletteAlpha{255, 128, 0};
    if (o.model == PngModel::PaletteWithTransparency)
        png_set_tRNS(png, info, paletteAlpha.data(), 3, nullptr);
    // Writes the chunks that precede the image data, so the palette and transparency must be set
    // by now.
    png_write_info(png, info);
    if (o.interlaced) png_set_interlace_handling(png);

    const int bytesPerSample = depth == 16 ? 2 : 1;
    // All rows are kept until the end because Adam7 goes over the whole image in seven passes.
    std::vector<std::vector<png_byte>> rows(o.height);
    for (int y = 0; y < o.height; ++y) {
        std::vector<png_byte>& row = rows[y];
        // Zero filling matters below 8 bits, where samples are ORed into shared bytes. The buffer
        // has room for a byte per sample even then, more than the packed row needs.
        row.assign(static_cast<std::size_t>(o.width) * channels * bytesPerSample + 1, 0);
        for (int x = 0; x < o.width; ++x) {
            const Colour c = pictureColour(x, y, o.width, o.height);
            const int grey = greyOfColour(c);
            const int alpha = o.opaque ? 255 : pictureAlpha(x, y, o.width, o.height);
            std::vector<int> samples;
            switch (o.model) {
                case PngModel::Rgb:
                    samples = {c.red, c.green, c.blue};
                    break;
                case PngModel::Rgba:
                    samples = {c.red, c.green, c.blue, alpha};
                    break;
                case PngModel::Palette:
                case PngModel::PaletteWithTransparency:
                    samples = {pictureIndex(x, y, o.width, o.height)};
                    break;
                case PngModel::Grey:
                    samples = {grey};
                    break;
                case PngModel::GreyAlpha:
                    samples = {grey, alpha};
                    break;
                case PngModel::Grey1:
                    samples = {grey >= 128 ? 1 : 0};
                    break;
            }
            if (depth < 8) {  // one sample per pixel, packed from the high bits
                const int perByte = 8 / depth;
                // The leftmost pixel takes the highest bits. At depth 2, pixel 1 with index 2 is
                // shifted by (4 - 1 - 1) * 2 = 4 and adds 0x20 to byte 0.
                row[x / perByte] |=
                    static_cast<png_byte>(samples[0] << ((perByte - 1 - x % perByte) * depth));
                continue;
            }
            for (std::size_t s = 0; s < samples.size(); ++s) {
                // In 16-bit RGBA, the green sample (s = 1) of pixel 2 lands at (2 * 4 + 1) * 2 =
                // 18.
                const std::size_t at = (x * channels + s) * bytesPerSample;
                if (bytesPerSample == 2) {
                    // 255 becomes 65535 and 128 becomes 0x8080. PNG stores the high byte first.
                    const int wide = samples[s] * 257;  // 8-bit value spread over 16 bits
                    row[at] = static_cast<png_byte>(wide >> 8);
                    row[at + 1] = static_cast<png_byte>(wide);
                } else {
                    row[at] = static_cast<png_byte>(samples[s]);
                }
            }
        }
    }
    std::vector<png_bytep> pointers;
    // Collected only once the rows are final, since resizing one could move its data and leave a
    // stale pointer.
    for (auto& row : rows) pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    // Finishes with the 12-byte IEND chunk, from which the tests count back to reach the image
    // data's CRC.
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The CRC that PNG chunks use, computed bit by bit: it starts from all ones and is complemented at
// the end.
inline std::uint32_t crc32Of(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied only for a set bit.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

inline void putBigEndian(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    // 16385, or 0x00004001, is stored as 00 00 40 01. at() throws if the buffer is too short for
    // the field.
    bytes.at(offset) = static_cast<std::uint8_t>(value >> 24);
    bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 16);
    bytes.at(offset + 2) = static_cast<std::uint8_t>(value >> 8);
    bytes.at(offset + 3) = static_cast<std::uint8_t>(value);
}

// Rewrites the IHDR's width and height (bytes 16 to 23 of the file) with a correct CRC.
inline Bytes withPngSize(Bytes png, std::uint32_t width, std::uint32_t height) {
    // png is a copy, so the caller's file keeps its own size.
    putBigEndian(png, 16, width);
    putBigEndian(png, 20, height);
    // Must follow both size writes. A chunk's CRC covers its type and data but not its length: 4 +
    // 13 = 17 bytes from offset 12, with the checksum right behind them at 29.
    putBigEndian(png, 29, crc32Of(png.data() + 12, 17));
    return png;
}

}  // namespace vantrel::picture::testing
