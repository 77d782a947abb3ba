#include "HostileFiles.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "picture/decoders/BmpWriter.h"
#include "picture/decoders/GifWriter.h"
#include "picture/decoders/HeifWriter.h"
#include "picture/decoders/IconWriter.h"
#include "picture/decoders/JpegWriter.h"
#include "picture/decoders/PcxWriter.h"
#include "picture/decoders/PngWriter.h"
#include "picture/decoders/TestPicture.h"
#include "picture/decoders/TiffWriter.h"
#include "picture/decoders/WebpWriter.h"

namespace vantrel::hostile {

namespace {

using namespace picture::testing;
using picture::DecodeCause;

// Offsets in a BMP file with a 40-byte info header.
constexpr std::size_t kBmpPixelOffset = 10;
constexpr std::size_t kBmpWidth = 18;
constexpr std::size_t kBmpHeight = 22;
constexpr std::size_t kBmpDepth = 28;
constexpr std::size_t kBmpCompression = 30;
constexpr std::size_t kBmpColoursUsed = 46;
constexpr std::uint32_t kBmpJpeg = 4;

// Offsets in an icon or cursor file: the image count, then entry 0's size and offset.
constexpr std::size_t kIconCount = 4;

// Offsets in a PCX header: the window xmin, ymin, xmax, ymax; bytes per line.
constexpr std::size_t kPcxXmin = 4;
constexpr std::size_t kPcxXmax = 8;
constexpr std::size_t kPcxYmax = 10;
constexpr std::size_t kPcxBytesPerLine = 66;
constexpr std::size_t kPcxHeaderSize = 128;
constexpr std::size_t kPcxPaletteAndMarker = 769;

// Where the IHDR chunk of a PNG file ends: signature 8, length, type, 13 bytes, CRC.
constexpr std::size_t kPngAfterHeader = 33;

Bytes patched32(Bytes bytes, std::size_t offset, std::uint32_t value) {
    patchU32(bytes, offset, value);
    return bytes;
}

Bytes patched16(Bytes bytes, std::initializer_list<std::pair<std::size_t, std::uint32_t>> fields) {
    for (const auto& [offset, value] : fields) patchU16(bytes, offset, value);
    return bytes;
}

// An 8-bit run-length file of the fixture's size around `data`.
Bytes runLength(std::initializer_list<std::uint8_t> data) {
    return writeIndexedFile(kPictureWidth, kPictureHeight, 8, kBmpRle8, Bytes(data));
}

std::vector<HostileFile> bmpFiles() {
    const Bytes good = writeBmp({});
    Bytes indexPastTable = writeBmp({.bitsPerPixel = 8, .coloursUsed = 3});
    indexPastTable.at(14 + 40 + 3 * 4) = 200;  // the first pixel names colour 200 of 3
    Bytes noOffset = patched32(good, kBmpColoursUsed, 0x40000000);
    patchU32(noOffset, kBmpPixelOffset, 0);  // the pixels would follow 2^30 table entries
    return {
        {"bmp_height_minus_2_31", patched32(good, kBmpHeight, 0x80000000), DecodeCause::SideTooLong},
        {"bmp_width_0", patched32(good, kBmpWidth, 0), DecodeCause::BmpWidthZero},
        // 2^30 pixels of 4 bytes: a row of 2^32 bytes, 0 in 32 bits.
        {"bmp_row_size_past_32_bits", patched32(writeBmp({.bitsPerPixel = 32}), kBmpWidth, 0x40000000),
         DecodeCause::SideTooLong},
        // 65536 x 65536 x 3 bytes: 12 GiB, a small number in 32 bits.
        {"bmp_image_size_past_32_bits", patched32(patched32(good, kBmpWidth, 65536), kBmpHeight, 65536),
         DecodeCause::SideTooLong},
        {"bmp_palette_index_past_the_colours_used", indexPastTable, DecodeCause::BmpIndexPastTable},
        {"bmp_huge_colours_used", patched32(writeBmp({.bitsPerPixel = 8}), kBmpColoursUsed, 0xFFFFFFFF),
         DecodeCause::BmpColourTableTooLong},
        {"bmp_huge_colours_used_without_pixel_offset", noOffset, DecodeCause::BmpPixelOffsetPastEnd},
        {"bmp_pixel_offset_past_the_end", patched32(good, kBmpPixelOffset, 0xFFFFFFF0),
         DecodeCause::BmpPixelOffsetPastEnd},
        {"bmp_truncated_pixels", truncated(good, good.size() - 5), DecodeCause::BmpPixelsCut},
        {"bmp_run_length_compression_at_24_bits", patched32(good, kBmpCompression, kBmpRle8),
         DecodeCause::BmpCompressionDepth},
        // A run of 255 pixels in a row of 13.
        {"bmp_run_past_the_line", runLength({255, 1, 0, 1}), DecodeCause::BmpRunPastLine},
        // A skip 255 rows up in a picture of 7.
        {"bmp_skip_past_the_last_row", runLength({0, 2, 0, 255, 0, 1}), DecodeCause::BmpRunPastBitmap},
        // A literal run of 200 pixels with 4 bytes of them in the file.
        {"bmp_literal_run_cut", runLength({0, 200, 1, 1, 1, 1}), DecodeCause::BmpRunLengthCut},
        // 16384 x 4096 pixels (within the limits) from four bytes: the first row's end, then nothing.
        {"bmp_run_length_data_cut_in_a_huge_picture",
         patched32(patched32(runLength({0, 0, 1, 1}), kBmpWidth, 16384), kBmpHeight, 4096),
         DecodeCause::BmpRunLengthCut},
        // Masks with a gap and overlapping masks.
        {"bmp_mask_with_a_gap", writeMaskedBmp({.red = 0x7A00}), DecodeCause::BmpMasks},
        {"bmp_overlapping_masks",
         writeMaskedBmp({.bitsPerPixel = 32, .red = 0xFFFF0000, .green = 0x00FFFF00}), DecodeCause::BmpMasks},
        {"bmp_jpeg_compression", patched32(good, kBmpCompression, kBmpJpeg), DecodeCause::BmpCompression},
        {"bmp_bit_depth_3", patched16(good, {{kBmpDepth, 3}}), DecodeCause::BmpDepth},
    };
}

std::vector<HostileFile> iconFiles() {
    const Bytes icon = writeIcon({{}});
    const Bytes cursor = writeIcon({{}}, 2);
    const std::size_t size = iconEntryField(0, 8);
    const std::size_t offset = iconEntryField(0, 12);
    // The last two bytes of the AND mask gone, with the directory saying so.
    const auto maskCut = [&](const Bytes& file) {
        Bytes cut = truncated(file, file.size() - 2);
        patchU32(cut, size, static_cast<std::uint32_t>(file.size() - 2 - (6 + 16)));
        return cut;
    };
    Bytes wrapping = patched32(icon, offset, 0xFFFFFFF0);
    patchU32(wrapping, size, 0x20);  // offset + size is 0x10 in 32 bits
    Bytes hugeImage = icon;
    patchU32(hugeImage, 6 + 16 + 4, 0x7FFFFFFF);  // the entry's own header: width
    patchU32(hugeImage, 6 + 16 + 8, 0x7FFFFFFE);  // and height (doubled for the mask)
    return {
        {"icon_without_images", patched16(icon, {{kIconCount, 0}}), DecodeCause::UnknownSignature},
        {"cursor_without_images", patched16(cursor, {{kIconCount, 0}}), DecodeCause::UnknownSignature},
        {"icon_directory_longer_than_the_file", patched16(icon, {{kIconCount, 5000}}),
         DecodeCause::IconDirectoryCut},
        {"icon_image_offset_outside_the_file",
         patched32(icon, offset, static_cast<std::uint32_t>(icon.size() + 100)),
         DecodeCause::IconImageOutsideFile},
        {"icon_image_offset_wrapping", wrapping, DecodeCause::IconImageOutsideFile},
        {"icon_image_of_huge_size", hugeImage, DecodeCause::SideTooLong},
        {"icon_mask_cut_short", maskCut(icon), DecodeCause::IconImageCut},
        {"cursor_mask_cut_short", maskCut(cursor), DecodeCause::IconImageCut},
    };
}

std::vector<HostileFile> pcxFiles() {
    const Bytes good = writePcx({});
    Bytes runPastLine = good;
    runPastLine.at(kPcxHeaderSize) = 0xFF;  // a run of 63 bytes in a line of 13
    runPastLine.at(kPcxHeaderSize + 1) = 0;
    Bytes noMarker = good;
    noMarker.at(good.size() - kPcxPaletteAndMarker) = 0;
    return {
        {"pcx_xmax_below_xmin", patched16(good, {{kPcxXmin, 10}, {kPcxXmax, 5}}), DecodeCause::PcxWindow},
        {"pcx_bytes_per_line_too_small", patched16(good, {{kPcxBytesPerLine, 6}}),
         DecodeCause::PcxBytesPerLine},
        {"pcx_run_past_the_line", runPastLine, DecodeCause::PcxRunPastLine},
        {"pcx_missing_palette_marker", noMarker, DecodeCause::PcxPaletteMarker},
        {"pcx_huge_dimensions", patched16(good, {{kPcxXmax, 65535}, {kPcxYmax, 65535}}),
         DecodeCause::SideTooLong},
        // 16384 x 4096 is within the limits, but a few hundred bytes cannot fill it.
        {"pcx_dimensions_its_data_cannot_fill",
         patched16(good, {{kPcxXmax, 16383}, {kPcxYmax, 4095}, {kPcxBytesPerLine, 16384}}),
         DecodeCause::PcxDataCut},
    };
}

Bytes codes(std::initializer_list<std::pair<int, int>> codeAndWidth) {
    CodePacker packer;
    for (const auto& [code, width] : codeAndWidth) packer.put(code, width);
    return packer.finish();
}

// A legal stream whose dictionary fills to 4096 entries and goes on without a clear code,
// ending on the table's last entries; and the picture it holds.
HostileFile fullDictionary() {
    const FullDictionaryGif gif = fullDictionaryGif();
    const LzwResult& lzw = gif.lzw;
    const int kSide = gif.width;
    const int rows = gif.height;

    picture::Image expected = *picture::Image::create(kSide, rows);
    const std::vector<GifColorType> palette = gifPalette();
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const GifColorType& c = palette[lzw.indices.at(static_cast<std::size_t>(y) * kSide + x)];
            std::uint8_t* p = expected.pixel(x, y);
            p[0] = c.Blue;
            p[1] = c.Green;
            p[2] = c.Red;
        }
    }
    return {"gif_full_dictionary_without_clear_code", gif.file(), kSide, rows, std::move(expected)};
}

std::vector<HostileFile> gifFiles() {
    const Bytes picture = lzwEncode(pictureIndices(), 2, FullDictionary::Clear).data;
    const Bytes good = writeGif({});
    std::vector<HostileFile> files{
        {"gif_zero_sized_image", writeRawGif({.width = 0, .height = 0, .lzw = picture}),
         DecodeCause::EmptyPicture},
        // The first image at its own size, wherever it lies: the screen is a frame for
        // animation and costs nothing.
        {"gif_image_outside_the_screen",
         writeRawGif({.screenWidth = 4, .screenHeight = 4, .left = 60000, .top = 60000, .lzw = picture}),
         kPictureWidth, kPictureHeight, fixturePicture()},
        {"gif_huge_screen_over_a_tiny_image",
         writeRawGif({.screenWidth = 65535, .screenHeight = 65535, .lzw = picture}), kPictureWidth,
         kPictureHeight, fixturePicture()},
        {"gif_minimum_code_size_0", writeRawGif({.minCodeSize = 0, .lzw = picture}),
         DecodeCause::GifCodeSize},
        {"gif_minimum_code_size_12", writeRawGif({.minCodeSize = 12, .lzw = picture}),
         DecodeCause::GifCodeSize},
        // Clear (4), 1, then 7: the next free code is 6, so 7 is not in the table yet.
        {"gif_code_beyond_the_table",
         writeRawGif({.width = 2, .height = 1, .lzw = codes({{4, 3}, {1, 3}, {7, 3}, {5, 3}})}),
         DecodeCause::GifCodePastTable},
        {"gif_without_colour_table", writeRawGif({.tableBits = 0, .lzw = picture}),
         DecodeCause::GifNoColourTable},
        {"gif_cut_stream", truncated(good, good.size() - 8), DecodeCause::GifDataCut},
        {"gif_more_pixels_than_its_data_holds",
         writeRawGif(
             {.screenWidth = 8192, .screenHeight = 8192, .width = 8192, .height = 8192, .lzw = picture}),
         DecodeCause::GifDataCut},
    };
    files.push_back(fullDictionary());
    return files;
}

std::vector<HostileFile> jpegFiles() {
    const Bytes good = writeJpeg({});
    const std::size_t height = frameHeightOffset(good);
    const auto sized = [&](int width, int rows) {
        Bytes bytes = good;
        bytes.at(height + 0) = static_cast<std::uint8_t>(rows >> 8);
        bytes.at(height + 1) = static_cast<std::uint8_t>(rows);
        bytes.at(height + 2) = static_cast<std::uint8_t>(width >> 8);
        bytes.at(height + 3) = static_cast<std::uint8_t>(width);
        return bytes;
    };
    Bytes garbage{0xFF, 0xD8};
    for (int i = 0; i < 4000; ++i) garbage.push_back(static_cast<std::uint8_t>(i * 7 + 1));
    return {
        {"jpeg_cut_after_its_frame_header", truncated(good, afterFrameHeader(good)),
         DecodeCause::JpegHeaderCut},
        {"jpeg_absurd_dimensions", sized(65000, 65000), DecodeCause::SideTooLong},
        {"jpeg_garbage_after_the_start_marker", garbage, DecodeCause::JpegHeaderDamaged},
        {"jpeg_more_progressive_scans_than_the_limit", writeJpeg({.coding = JpegCoding::ManyScans}),
         DecodeCause::JpegTooManyScans},
        // 16384 x 4096 is the most the limits allow: the picture is made, and the data
        // that cannot fill it ends the decoding.
        {"jpeg_largest_picture_cut_in_its_scan", truncated(sized(16384, 4096), good.size() - 40),
         DecodeCause::JpegScanCut},
    };
}

std::vector<HostileFile> tiffFiles() {
    const Bytes good = writeTiff({});
    // 16384 x 16384 in the header of a file of a few hundred bytes: refused before allocating.
    Bytes huge = patched32(good, tiffEntry(good, TIFFTAG_IMAGEWIDTH) + 8, 16384);
    patchU32(huge, tiffEntry(good, TIFFTAG_IMAGELENGTH) + 8, 16384);
    // 4096 x 4096 (within the limits) from the few strips the file holds.
    Bytes unfilled = patched32(good, tiffEntry(good, TIFFTAG_IMAGEWIDTH) + 8, 4096);
    patchU32(unfilled, tiffEntry(good, TIFFTAG_IMAGELENGTH) + 8, 4096);
    Bytes badLzw = writeTiff({.compression = COMPRESSION_LZW});
    for (std::size_t i = 8; i < 40; ++i) badLzw.at(i) = 0xFF;
    return {
        {"tiff_huge_dimensions", huge, DecodeCause::TooManyPixels},
        {"tiff_dimensions_its_strips_cannot_fill", unfilled, DecodeCause::TiffDataDamaged},
        {"tiff_damaged_lzw_codes", badLzw, DecodeCause::TiffDataDamaged},
        {"tiff_cut_before_its_directory", truncated(good, good.size() / 2), DecodeCause::TiffHeaderDamaged},
    };
}

std::vector<HostileFile> pngFiles() {
    const Bytes good = writePng({});
    Bytes longChunk = good;
    // A text chunk that claims 1.7 GB, in a file of a few hundred bytes.
    const Bytes chunk{0x66, 0xB5, 0xF5, 0x4E, 'z', 'T', 'X', 't', 'm', 'h', 'x', 0, 1, 2, 3, 4};
    longChunk.insert(longChunk.begin() + kPngAfterHeader, chunk.begin(), chunk.end());
    return {
        {"png_chunk_longer_than_the_file", longChunk, DecodeCause::PngChunkPastEnd},
        {"png_huge_dimensions", withPngSize(good, 0x7FFFFFFF, 0x7FFFFFFF), DecodeCause::SideTooLong},
        {"png_cut_in_its_image_data", truncated(good, good.size() - 20), DecodeCause::PngDataCut},
    };
}

std::vector<HostileFile> webpFiles() {
    const Bytes lossless = writeWebp({});
    const Bytes animated = writeWebp({.animated = true});
    return {
        // The largest canvas an extended file can state: 2^24 on each side.
        {"webp_huge_canvas", withCanvasSize(animated, 1u << 24, 1u << 24), DecodeCause::SideTooLong},
        {"webp_canvas_past_the_pixel_limit", withCanvasSize(animated, 16384, 8192),
         DecodeCause::TooManyPixels},
        {"webp_largest_lossless_picture", withLosslessSize(lossless, 16384, 16384),
         DecodeCause::TooManyPixels},
        {"webp_cut_in_its_data", truncated(lossless, lossless.size() - 10), DecodeCause::WebpDataCut},
        {"webp_animation_cut_in_a_frame", truncated(animated, animated.size() - 10),
         DecodeCause::WebpDataCut},
    };
}

// libheif's encoders are part of libheif on Debian 12; a build without them has no cases.
std::vector<HostileFile> heifFiles() {
    std::vector<HostileFile> files;
    if (!heifEncoderMissing(HeifCodec::Hevc).empty()) return files;
    const Bytes good = writeHeif({});
    // A coded data box that claims 4 GiB, in a file of a few hundred bytes: nothing is
    // allocated for it, and as every item lies inside the file, the picture is whole.
    Bytes longBox = good;
    const std::size_t mdat = findBox(good, "mdat");
    if (mdat != std::string::npos) {
        for (int i = 0; i < 4; ++i) longBox.at(mdat + i) = 0xFF;
        files.push_back(
            {"heif_box_longer_than_the_file", longBox, kPictureWidth, kPictureHeight, std::nullopt});
    }
    files.push_back(
        {"heif_huge_dimensions", withHeifSize(good, 0x7FFFFFFF, 0x7FFFFFFF), DecodeCause::HeifSecurityLimit});
    files.push_back(
        {"heif_past_the_pixel_limit", withHeifSize(good, 16384, 16384), DecodeCause::TooManyPixels});
    files.push_back({"heif_cut_in_its_coded_data", truncated(good, good.size() - 10), DecodeCause::HeifCut});
    // An AV1 item of no bytes: iloc (size, type, version and flags, then the sizes of the
    // offset and length fields in four bits each) says lengths have 0 bytes. dav1d, through
    // libheif, refused it and lost a block.
    if (heifEncoderMissing(HeifCodec::Av1).empty()) {
        Bytes empty = writeHeif({.codec = HeifCodec::Av1});
        const std::size_t iloc = findBox(empty, "iloc");
        if (iloc != std::string::npos) {
            empty.at(iloc + 12) &= 0xF0;
            files.push_back({"avif_item_of_no_bytes", empty, DecodeCause::HeifDataDamaged});
        }
    }
    return files;
}

}  // namespace

const std::vector<HostileFile>& hostileFiles() {
    static const std::vector<HostileFile> files = [] {
        std::vector<HostileFile> all{
            {"fewer_than_six_bytes", Bytes{'B', 'M', 0, 0, 0}, DecodeCause::TooShort}};
        for (auto part : {bmpFiles, iconFiles, pcxFiles, gifFiles, jpegFiles, pngFiles, tiffFiles, webpFiles,
                          heifFiles}) {
            for (HostileFile& file : part()) all.push_back(std::move(file));
        }
        return all;
    }();
    return files;
}

}  // namespace vantrel::hostile
