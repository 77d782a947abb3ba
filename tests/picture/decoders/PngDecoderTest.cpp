/*
 * Round-trips PNG files from writePng through the decoder with exact comparison: opaque colour,
 * alpha turned into coverage, and grey spread over three channels. An image whose pixels are all
 * opaque is expected to carry no coverage, even when the file has an alpha channel. The refusal
 * test damages one good file by cutting it, flipping checksum bytes or rewriting its size, and
 * expects a particular cause for each.
 */
#include <gtest/gtest.h>

#include "PngWriter.h"
#include "picture/Decode.h"
#include "picture/PngDecoder.h"

namespace vantrel::picture {
namespace {

using namespace vantrel::picture::testing;

struct PngVariant {
    const char* name;
    PngOptions options;
};

TEST(PngDecoder, DecodesOpaqueVariantsPixelForPixel) {
    // Two bits are enough for the three palette indices 0 to 2. With 256 entries the extra colours
    // are filler that no pixel uses.
    const PngVariant variants[] = {
        {"RGB", {}},
        {"RGB, 16 bits", {.bitDepth = 16}},
        {"RGB, interlaced", {.interlaced = true}},
        {"RGB, interlaced, wider than a pass", {.interlaced = true, .width = 37, .height = 19}},
        {"palette", {.model = PngModel::Palette}},
        {"palette, 2 bits", {.model = PngModel::Palette, .bitDepth = 2}},
        {"palette, full 256 entries", {.model = PngModel::Palette, .paletteEntries = 256}},
        {"RGBA with every pixel opaque", {.model = PngModel::Rgba, .opaque = true}},
    };
    for (const PngVariant& v : variants) {
        SCOPED_TRACE(v.name);
        const auto image = decodePicture(writePng(v.options));
        ASSERT_TRUE(image.has_value());
        EXPECT_TRUE(matchesPicture(*image, 0, Colours::Three, v.options.width, v.options.height));
        EXPECT_FALSE(image->hasCoverage()) << "an opaque PNG carries no coverage";
    }
}

TEST(PngDecoder, AlphaBecomesCoverage) {
    const PngVariant variants[] = {
        {"RGBA", {.model = PngModel::Rgba}},
        {"RGBA, 16 bits, interlaced", {.model = PngModel::Rgba, .bitDepth = 16, .interlaced = true}},
        {"palette with transparency", {.model = PngModel::PaletteWithTransparency}},
    };
    for (const PngVariant& v : variants) {
        SCOPED_TRACE(v.name);
        // 16-bit samples are written as the 8-bit value times 257, so half transparency is 0x8080
        // in the file and must come back as exactly 128.
        const auto image = decodePng(writePng(v.options));
        ASSERT_TRUE(image.has_value());
        EXPECT_TRUE(matchesPicture(*image));
        ASSERT_TRUE(image->hasCoverage());
        const bool byPalette = v.options.model == PngModel::PaletteWithTransparency;
        for (int y = 0; y < kPictureHeight; ++y) {
            for (int x = 0; x < kPictureWidth; ++x) {
                // The palette fixture gives alpha by colour: red half, green none.
                const int index = pictureIndex(x, y);
                // The palette values mirror paletteAlpha in writePng: index 0 is 255, index 1 is
                // 128 and index 2 is 0. The two must change together.
                const int want = byPalette ? (index == 0 ? 255 : index == 1 ? 128 : 0) : pictureAlpha(x, y);
                EXPECT_EQ(image->coverageRow(y)[x], want) << x << "," << y;
            }
        }
    }
}

TEST(PngDecoder, GreySpreadsOverTheThreeChannels) {
    const PngVariant variants[] = {
        {"grey", {.model = PngModel::Grey}},
        {"grey, 1 bit", {.model = PngModel::Grey1}},
        {"grey with alpha", {.model = PngModel::GreyAlpha}},
    };
    for (const PngVariant& v : variants) {
        SCOPED_TRACE(v.name);
        const auto image = decodePng(writePng(v.options));
        ASSERT_TRUE(image.has_value());
        ASSERT_EQ(image->width(), kPictureWidth);
        // Only GreyAlpha writes an alpha channel, and its fixture has pixels that are not opaque.
        EXPECT_EQ(image->hasCoverage(), v.options.model == PngModel::GreyAlpha);
        for (int y = 0; y < kPictureHeight; ++y) {
            for (int x = 0; x < kPictureWidth; ++x) {
                const int grey = greyOfColour(pictureColour(x, y));
                // Repeats the writer's threshold: a luma of 128 or more was stored as bit 1, which
                // expands to 255.
                const int want = v.options.model == PngModel::Grey1 ? (grey >= 128 ? 255 : 0) : grey;
                EXPECT_EQ(colourAt(*image, x, y),
                          (Colour{std::uint8_t(want), std::uint8_t(want), std::uint8_t(want)}))
                    << x << "," << y;
            }
        }
    }
}

TEST(PngDecoder, RefusesDamagedAndHostileFiles) {
    const Bytes good = writePng({});
    Bytes badHeaderCrc = good;
    // The header's CRC starts at byte 29, after the signature (8), length (4), type (4) and 13
    // data bytes.
    badHeaderCrc[29] ^= 0xFF;
    Bytes badDataCrc = good;
    badDataCrc[good.size() - 12 - 1] ^= 0xFF;  // last byte of the IDAT CRC (IEND is 12 bytes)

    // Cutting 20 bytes removes IEND (12), the IDAT CRC (4) and the last 4 data bytes. A file of 20
    // bytes ends after the width, inside a chunk that declares 13 bytes. withPngSize recomputes
    // the header CRC, so those cases fail on size and not on a checksum: 16384 x 4097 is one row
    // over the pixel limit, while 13 x 4000 is within the limits but has data for only 7 rows.
    // With two palette entries, pixels of index 2 point past the end.
    const struct {
        const char* name;
        Bytes bytes;
        DecodeCause cause;  // why the file is refused
    } cases[] = {
        {"cut inside the image data", truncated(good, good.size() - 20), DecodeCause::PngDataCut},
        {"cut inside the header", truncated(good, 20), DecodeCause::PngChunkPastEnd},
        {"signature only", truncated(good, 8), DecodeCause::PngHeaderCut},
        {"header CRC wrong", badHeaderCrc, DecodeCause::PngHeaderDamaged},
        {"image data CRC wrong", badDataCrc, DecodeCause::PngDataDamaged},
        {"wider than the limit", withPngSize(good, 16385, 7), DecodeCause::SideTooLong},
        {"more pixels than the limit", withPngSize(good, 16384, 4097), DecodeCause::TooManyPixels},
        {"width 0", withPngSize(good, 0, 7), DecodeCause::EmptyPicture},
        {"larger than its data", withPngSize(good, 13, 4000), DecodeCause::PngDataCut},
        {"palette index past the palette", writePng({.model = PngModel::Palette, .paletteEntries = 2}),
         DecodeCause::PngIndexPastPalette},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(decodePicture(c.bytes).has_value()) << c.name;
        // Comparing through describe makes a failed case print the descriptions of both causes.
        EXPECT_EQ(describe(decodePictureWithReason(c.bytes).cause()), describe(c.cause)) << c.name;
    }
}

}  // namespace
}  // namespace vantrel::picture
