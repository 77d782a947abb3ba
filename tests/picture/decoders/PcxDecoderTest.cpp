/*
 * Round-trips PCX files from writePcx through the decoder and compares them exactly, since the
 * format is lossless. The refusal test patches header fields, runs and the trailing palette of one
 * good 256-colour file, or cuts it, so that each case reaches a particular check. Those files go
 * both to decodePcx, which must name the precise cause, and through decodePicture, where sniffing
 * runs first and may already reject them.
 */
#include <gtest/gtest.h>

#include "PcxWriter.h"
#include "picture/Decode.h"
#include "picture/PcxDecoder.h"
#include "picture/Sniff.h"

namespace vantrel::picture {
namespace {

using namespace vantrel::picture::testing;

struct PcxVariant {
    const char* name;
    PcxOptions options;
};

TEST(PcxDecoder, DecodesPaletteAndTrueColourPixelForPixel) {
    // A window starting at 100,7 ends at 112 in x for the 13-pixel fixture, so the width has to
    // come from xmax - xmin + 1. At 200 pixels a run of equal bytes must be split, as a count byte
    // holds 63 at most. Padding bytes end each plane's line and must not appear as pixels.
    const PcxVariant variants[] = {
        {"256 colours", {}},
        {"256 colours, version 0", {.version = 0}},
        {"256 colours, window away from the origin", {.xmin = 100, .ymin = 7}},
        {"256 colours, padded lines", {.extraBytesPerLine = 3}},
        {"256 colours, runs longer than 63", {.width = 200, .height = 3}},
        {"24 bits in three planes", {.kind = PcxKind::TrueColour, .extraBytesPerLine = 1}},
    };
    for (const PcxVariant& v : variants) {
        SCOPED_TRACE(v.name);
        const auto image = decodePicture(writePcx(v.options));
        ASSERT_TRUE(image.has_value());
        EXPECT_TRUE(matchesPicture(*image, 0, Colours::Three, v.options.width, v.options.height));
        EXPECT_FALSE(image->hasCoverage());
    }
}

TEST(PcxDecoder, MonochromeIsBlackAndWhite) {
    // 21 pixels take three bytes per line, with only five bits of the last one used.
    const PcxOptions options{.kind = PcxKind::Monochrome, .version = 3, .width = 21};
    const auto image = decodePicture(writePcx(options));
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width(), 21);
    ASSERT_EQ(image->height(), kPictureHeight);
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < 21; ++x) {
            // writePcx sets a bit for red pixels alone, so red reads back as white and the other
            // colour as black.
            const bool white = pictureColour(x, y, 21, kPictureHeight, Colours::Two) == kRed;
            const std::uint8_t v = white ? 255 : 0;
            EXPECT_EQ(colourAt(*image, x, y), (Colour{v, v, v})) << x << "," << y;
        }
    }
}

TEST(PcxDecoder, RefusesDamagedAndHostileFiles) {
    const Bytes good = writePcx({});
    Bytes xmaxBelowXmin = good;
    // Little-endian header fields: xmin at 4, xmax at 8, ymax at 10 and bytes per line at 66.
    patchU16(xmaxBelowXmin, 4, 20);
    patchU16(xmaxBelowXmin, 8, 10);
    Bytes narrowLines = good;
    patchU16(narrowLines, 66, kPictureWidth - 1);
    Bytes noMarker = good;
    // The palette block is a marker byte and 256 * 3 colour bytes, so the marker sits 769 bytes
    // from the end.
    noMarker[good.size() - 769] = 0x0B;
    Bytes huge = good;
    patchU16(huge, 8, 0xFFFF);  // 65536 wide
    Bytes largerThanItsData = good;
    // 8192 x 8192 with matching line bytes passes the size checks, which leaves the short data as
    // the reason to refuse.
    patchU16(largerThanItsData, 8, 8191);
    patchU16(largerThanItsData, 10, 8191);
    patchU16(largerThanItsData, 66, 8192);
    // A run of 20 at the end of the first 13-byte line.
    Bytes runPastTheLine = good;
    // 0xD4 is 0xC0 | 20, a run of 20 zero bytes. Inserted right after the 128-byte header, it
    // meets a line that holds only 13.
    runPastTheLine.insert(runPastTheLine.begin() + 128, {0xD4, 0x00});
    Bytes fourBits = good;
    fourBits[3] = 4;
    Bytes twoPlanes = good;
    twoPlanes[65] = 2;

    const struct {
        const char* name;
        Bytes bytes;
        DecodeCause cause;  // why the file is refused
    } cases[] = {
        {"xmax below xmin", xmaxBelowXmin, DecodeCause::PcxWindow},
        {"bytes per line too small for the width", narrowLines, DecodeCause::PcxBytesPerLine},
        {"missing palette marker", noMarker, DecodeCause::PcxPaletteMarker},
        {"huge dimensions", huge, DecodeCause::SideTooLong},
        {"larger than its data can hold", largerThanItsData, DecodeCause::PcxDataCut},
        {"a run past the line", runPastTheLine, DecodeCause::PcxRunPastLine},
        {"cut inside the pixels",
         [&] {
             // Keeps the header and 12 bytes of runs, then puts the whole palette back so that the
             // missing pixels are what fails. Cutting the tail instead would trip the palette
             // check, since the marker is looked for from the end.
             Bytes cut(good.begin(), good.begin() + 140);
             cut.insert(cut.end(), good.end() - 769, good.end());
             return cut;
         }(),
         DecodeCause::PcxDataCut},
        {"palette cut short", truncated(good, good.size() - 1), DecodeCause::PcxPaletteMarker},
        {"header only", truncated(good, 128), DecodeCause::PcxPaletteMissing},
        {"header cut short", truncated(good, 100), DecodeCause::PcxHeaderCut},
        {"4 bits per pixel", fourBits, DecodeCause::PcxDepth},
        {"two planes", twoPlanes, DecodeCause::PcxDepth},
        {"monochrome cut short", truncated(writePcx({.kind = PcxKind::Monochrome, .version = 3}), 135),
         DecodeCause::PcxDataCut},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(decodePicture(c.bytes).has_value()) << c.name;
        EXPECT_FALSE(decodePcx(c.bytes).has_value()) << c.name;
        EXPECT_EQ(describe(decodePcx(c.bytes).cause()), describe(c.cause)) << c.name;
        // Damage that the sniffing no longer takes for the format stops there.
        const DecodeCause sniffed =
            sniffFormat(c.bytes) == PictureFormat::Unknown ? DecodeCause::UnknownSignature : c.cause;
        EXPECT_EQ(describe(decodePictureWithReason(c.bytes).cause()), describe(sniffed)) << c.name;
    }
}

}  // namespace
}  // namespace vantrel::picture
