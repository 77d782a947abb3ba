/*
 * Writes the fixture picture as TIFF files through writeTiff, decodes them and compares the pixels
 * with the fixture's own formulas, so no sample files are needed. The layout test and the damage
 * test enter through decodePictureWithReason, which has to recognise the file first; the alpha
 * test calls decodeTiff directly. Damaged files are made by overwriting single fields of a good
 * file, and each must fail with its own cause.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "TiffWriter.h"
#include "picture/Decode.h"
#include "picture/Sniff.h"
#include "picture/TiffDecoder.h"

namespace vantrel::picture {
namespace {

using namespace vantrel::picture::testing;

// The name is a std::string because the orientation variants build theirs at run time. Options
// left out keep the defaults of TiffOptions: uncompressed 8-bit RGB in strips, upright,
// little-endian.
struct TiffVariant {
    std::string name;
    TiffOptions options;
};

// The fixture picture as a grey TIFF gives it back.
::testing::AssertionResult matchesGreyPicture(const Image& image) {
    // The size has to be settled first, since the loops below read pixels by the fixture's size
    // and not by the image's.
    if (image.width() != kPictureWidth || image.height() != kPictureHeight)
        return ::testing::AssertionFailure() << "size " << image.width() << "x" << image.height();
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            // The match is exact for 16 bits too: the writer stores a grey of 200 as 200 * 257 =
            // 51400, or 0xC8C8, whose high byte is 200 again.
            const std::uint8_t g = tiffGreyOf(pictureColour(x, y));
            if (colourAt(image, x, y) != Colour{g, g, g})
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(TiffDecoder, DecodesEveryLayoutUprightWithItsColours) {
    std::vector<TiffVariant> variants = {
        {"RGB strips", {}},
        {"RGB tiles", {.tiles = true}},
        {"RGB separate planes", {.separatePlanes = true}},
        {"RGB 16 bits", {.bits = 16}},
        {"RGB 16 bits, tiles, LZW", {.compression = COMPRESSION_LZW, .bits = 16, .tiles = true}},
        {"RGB LZW", {.compression = COMPRESSION_LZW}},
        {"RGB Deflate", {.compression = COMPRESSION_ADOBE_DEFLATE}},
        {"RGB PackBits", {.compression = COMPRESSION_PACKBITS}},
        {"RGB big-endian", {.bigEndian = true}},
        {"RGB 16 bits, big-endian", {.bits = 16, .bigEndian = true}},
        {"BigTIFF", {.compression = COMPRESSION_LZW, .bigTiff = true}},
        {"palette", {.colour = TiffColour::Palette}},
        {"palette, tiles, PackBits",
         {.colour = TiffColour::Palette, .compression = COMPRESSION_PACKBITS, .tiles = true}},
        {"grey", {.colour = TiffColour::Grey}},
        {"grey 16 bits, Deflate",
         {.colour = TiffColour::Grey, .compression = COMPRESSION_ADOBE_DEFLATE, .bits = 16}},
    };
    // Orientation 1 is the default and is covered by the variants above. From 5 on the stored
    // picture has its sides swapped, 7 wide and 13 high, and must still come back as 13 x 7. With
    // tiles, either shape fills only part of a single 16 x 16 tile, so padding taken for picture
    // would show.
    for (int orientation = 2; orientation <= 8; ++orientation) {
        variants.push_back({"orientation " + std::to_string(orientation), {.orientation = orientation}});
        variants.push_back({"orientation " + std::to_string(orientation) + ", tiles",
                            {.tiles = true, .orientation = orientation}});
    }
    for (const TiffVariant& v : variants) {
        SCOPED_TRACE(v.name);
        const Bytes file = writeTiff(v.options);
        // writeTiff returns no bytes when libtiff cannot open or write the file, so a failure of
        // the writer is reported here and not as a decoding error.
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(sniffFormat(file), PictureFormat::Tiff);
        const Decoded image = decodePictureWithReason(file);
        ASSERT_TRUE(image.has_value()) << describe(image.cause());
        EXPECT_FALSE(image->hasCoverage());
        if (v.options.colour == TiffColour::Grey)
            EXPECT_TRUE(matchesGreyPicture(*image));
        else
            EXPECT_TRUE(matchesPicture(*image));
    }
}

TEST(TiffDecoder, KeepsAlphaAsCoverage) {
    // One picture stored upright and one stored turned a quarter: the coverage has to be turned
    // together with the colours.
    for (const int orientation : {1, 6}) {
        SCOPED_TRACE(orientation);
        const Decoded image = decodeTiff(writeTiff({.alpha = true, .orientation = orientation}));
        ASSERT_TRUE(image.has_value()) << describe(image.cause());
        ASSERT_TRUE(image->hasCoverage());
        for (int y = 0; y < kPictureHeight; ++y) {
            for (int x = 0; x < kPictureWidth; ++x) {
                // The expected alpha depends on the upright column, whatever the orientation: 0 in
                // column 0, 128 in column 1, 255 from there on.
                const std::uint8_t alpha = tiffAlphaAt(x, y);
                EXPECT_EQ(image->coverageRow(y)[x], alpha) << x << "," << y;
                // Where nothing is covered the colour has no visible meaning, so none is demanded.
                if (alpha == 0) continue;
                const Colour want = pictureColour(x, y), got = colourAt(*image, x, y);
                // The limit of 3 is for the three channels together: for red, 253, 0, 1 passes
                // with 2 + 0 + 1.
                EXPECT_LE(std::abs(want.red - got.red) + std::abs(want.green - got.green) +
                              std::abs(want.blue - got.blue),
                          3)
                    << x << "," << y;
            }
        }
    }
}

TEST(TiffDecoder, RefusesDamagedAndCutFiles) {
    // The default options give a little-endian classic TIFF, the only kind tiffEntry and the patch
    // helpers can work on. An entry's value, or the offset of its values, begins 8 bytes into it.
    const Bytes good = writeTiff({});
    Bytes wide = good;
    patchU32(wide, tiffEntry(good, TIFFTAG_IMAGEWIDTH) + 8, 100000);
    Bytes huge = good;
    // 16384 x 16384 is 268,435,456 pixels. Each side must stay within the side limit, or
    // SideTooLong would be reported in place of TooManyPixels.
    patchU32(huge, tiffEntry(good, TIFFTAG_IMAGEWIDTH) + 8, 16384);
    patchU32(huge, tiffEntry(good, TIFFTAG_IMAGELENGTH) + 8, 16384);
    // Grey has one sample, so its bit depth lies in the entry itself; the three depths of RGB take
    // 6 bytes and would not fit in the entry's 4.
    Bytes grey3 = writeTiff({.colour = TiffColour::Grey});
    patchU16(grey3, tiffEntry(grey3, TIFFTAG_BITSPERSAMPLE) + 8, 3);
    Bytes badLzw = writeTiff({.compression = COMPRESSION_LZW});
    for (std::size_t i = 8; i < 40; ++i) badLzw.at(i) = 0xFF;  // the first strip's codes
    Bytes stripPastEnd = good;
    // Seven rows in strips of three make three strips, whose offsets do not fit in the entry. The
    // entry holds the position of their list, which is read here byte by byte, lowest first, to
    // reach the first offset.
    const std::size_t offsets = tiffEntry(good, TIFFTAG_STRIPOFFSETS);
    const std::size_t firstOffset = good.at(offsets + 8) | (good.at(offsets + 9) << 8) |
                                    (good.at(offsets + 10) << 16) | (good.at(offsets + 11) << 24);
    patchU32(stripPastEnd, firstOffset, 0x7FFFFFF0);  // the first of the strip offsets
    Bytes noDirectory = good;
    // Bytes 4 to 7 of the header hold the offset of the first directory.
    patchU32(noDirectory, 4, 0x7FFFFFF0);
    const struct {
        const char* name;
        Bytes file;
        DecodeCause cause;
    } cases[] = {
        {"header only", truncated(good, 8), DecodeCause::TiffHeaderDamaged},
        {"cut in half (the directory follows the data)", truncated(good, good.size() / 2),
         DecodeCause::TiffHeaderDamaged},
        {"directory offset past the end", noDirectory, DecodeCause::TiffHeaderDamaged},
        {"wider than the limit", wide, DecodeCause::SideTooLong},
        {"more pixels than the limit", huge, DecodeCause::TooManyPixels},
        {"3-bit grey", grey3, DecodeCause::TiffLayout},
        {"damaged LZW codes", badLzw, DecodeCause::TiffDataDamaged},
        {"strip past the end", stripPastEnd, DecodeCause::TiffDataDamaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No patch touches the first four bytes, so the files are still recognised as TIFF and the
        // cause comes from decoding them.
        const Decoded image = decodePictureWithReason(c.file);
        ASSERT_FALSE(image.has_value());
        // Comparing the descriptions makes a mismatch print two readable texts.
        EXPECT_EQ(describe(image.cause()), describe(c.cause));
    }
}

}  // namespace
}  // namespace vantrel::picture
