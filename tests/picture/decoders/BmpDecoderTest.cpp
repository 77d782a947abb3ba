/*
 * Checks the BMP decoder with files built in memory. The writer stores the fixture picture in some
 * form, a test may then patch or cut the bytes, and the result is compared with the fixture, with
 * a second decoded file or with the cause expected for a refusal. decodePicture and
 * decodePictureWithReason sniff the format first, whereas decodeBmp takes the bytes as BMP at
 * once, so the two ways can refuse one file for different causes. The patches use fixed byte
 * offsets and so depend on the header layout that the writer produces.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "BmpWriter.h"
#include "picture/BmpDecoder.h"
#include "picture/BmpView.h"
#include "picture/Decode.h"
#include "picture/Sniff.h"

namespace vantrel::picture {
namespace {

using namespace vantrel::picture::testing;
using vantrel::picture::testing::RowOrder;  // not the pixel view's

struct BmpVariant {
    const char* name;
    BmpOptions options;
};

TEST(BmpDecoder, DecodesEveryVariantPixelForPixel) {
    // The sizes matter as much as the depths. At 24 bits a width of 1 takes 3 bytes padded to 4,
    // and at 1 bit a width of 33 takes 8 bytes, with the last pixel alone in the second group of
    // four. With three colours used the table has 12 bytes instead of 1024, so the rows start at
    // 14 + 40 + 12 = 66. The 12-byte core header has table entries of 3 bytes, not 4.
    const BmpVariant variants[] = {
        {"1 bit", {.bitsPerPixel = 1}},
        {"1 bit, top-down", {.bitsPerPixel = 1, .order = RowOrder::TopDown}},
        {"4 bits", {.bitsPerPixel = 4}},
        {"4 bits, top-down, 52-byte header",
         {.bitsPerPixel = 4, .order = RowOrder::TopDown, .headerSize = 52}},
        {"8 bits", {.bitsPerPixel = 8}},
        {"8 bits, three colours used", {.bitsPerPixel = 8, .coloursUsed = 3}},
        {"8 bits, 56-byte header", {.bitsPerPixel = 8, .headerSize = 56}},
        {"8 bits, core header", {.bitsPerPixel = 8, .headerSize = 12}},
        {"24 bits", {.bitsPerPixel = 24}},
        {"24 bits, top-down", {.bitsPerPixel = 24, .order = RowOrder::TopDown}},
        {"24 bits, core header", {.bitsPerPixel = 24, .headerSize = 12}},
        {"24 bits, V5 header", {.bitsPerPixel = 24, .headerSize = 124}},
        {"32 bits", {.bitsPerPixel = 32}},
        {"32 bits, top-down, V4 header", {.bitsPerPixel = 32, .order = RowOrder::TopDown, .headerSize = 108}},
        {"32 bits, standard bitfields", {.bitsPerPixel = 32, .bitfields = true}},
        {"32 bits, bitfields in a V5 header", {.bitsPerPixel = 32, .headerSize = 124, .bitfields = true}},
        {"24 bits, width 1", {.bitsPerPixel = 24, .width = 1, .height = 3}},
        {"1 bit, 33 wide", {.bitsPerPixel = 1, .width = 33, .height = 4}},
    };
    for (const BmpVariant& v : variants) {
        SCOPED_TRACE(v.name);
        const Bytes file = writeBmp(v.options);
        const auto image = decodePicture(file);
        ASSERT_TRUE(image.has_value());
        // A 1-bit file has only two table entries, so the writer draws the two-colour form of the
        // picture and the comparison has to use the same form.
        const Colours colours = v.options.bitsPerPixel == 1 ? Colours::Two : Colours::Three;
        EXPECT_TRUE(matchesPicture(*image, 0, colours, v.options.width, v.options.height));
        EXPECT_FALSE(image->hasCoverage()) << "BMP pictures are opaque";
    }
}

TEST(BmpDecoder, TakesAZeroPixelOffsetAsRightAfterTheColourTable) {
    Bytes file = writeBmp({.bitsPerPixel = 8});
    // The writer had put 14 + 40 + 256 * 4 = 1078 here. With 0 the decoder has to work out that
    // place from the header and the table.
    patchU32(file, 10, 0);
    const auto image = decodeBmp(file);
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(matchesPicture(*image));
}

TEST(BmpDecoder, HonoursAPixelOffsetPastTheColourTable) {
    Bytes file = writeBmp({.bitsPerPixel = 24});
    file.insert(file.begin() + 54, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE});  // a gap before the rows
    // The headers end at 14 + 40 = 54 and the gap adds 6. The file size field at offset 2 is left
    // as it was, 6 bytes too small, and the file must decode all the same.
    patchU32(file, 10, 60);
    const auto image = decodeBmp(file);
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(matchesPicture(*image));
}

// Offsets in a 24-bit file with a 40-byte header: width 18, height 22, planes 26, bits 28,
// compression 30, colours used 46, pixel offset 10.
struct Damage {
    const char* name;
    // Left as {} in many cases, which gives the fixture at 24 bits, bottom-up, with a 40-byte
    // header: rows of 40 bytes, 7 of them, in a file of 334 bytes.
    BmpOptions options;
    // Edits the written file in place; null where the options alone already make a file to refuse.
    void (*apply)(Bytes&);
    DecodeCause cause;  // why the file is refused
};

TEST(BmpDecoder, RefusesDamagedAndHostileFiles) {
    // Many of these files are wrong in more than one way, so the cause also fixes the order of the
    // checks: a width of 16385 leaves far too few pixel bytes, yet the side length has to be
    // reported. Several values aim at 32-bit arithmetic. A width of 0x40000001 at 4 bytes a pixel
    // is 0x100000004 bytes, which would wrap to 4. A pixel offset of 0xFFFFFFF0 plus 280 bytes of
    // rows would wrap to 264, inside the file. A height of -2^31 has no positive counterpart in 32
    // bits.
    const Damage cases[] = {
        {"height -2^31", {}, [](Bytes& b) { patchU32(b, 22, 0x80000000u); }, DecodeCause::SideTooLong},
        {"width 0", {}, [](Bytes& b) { patchU32(b, 18, 0); }, DecodeCause::BmpWidthZero},
        {"height 0", {}, [](Bytes& b) { patchU32(b, 22, 0); }, DecodeCause::BmpHeightZero},
        {"negative width",
         {},
         [](Bytes& b) { patchU32(b, 18, static_cast<std::uint32_t>(-13)); },
         DecodeCause::BmpWidthNegative},
        {"row size past 32 bits",
         {.bitsPerPixel = 32},
         [](Bytes& b) { patchU32(b, 18, 0x40000001u); },
         DecodeCause::SideTooLong},
        {"image size past 32 bits",
         {},
         [](Bytes& b) {
             // 2^16 x 2^16 is 2^32 pixels, which is 0 in 32 bits. The sides are refused for their
             // length, before the product can matter.
             patchU32(b, 18, 0x10000);
             patchU32(b, 22, 0x10000);
         },
         DecodeCause::SideTooLong},
        {"wider than the limit", {}, [](Bytes& b) { patchU32(b, 18, 16385); }, DecodeCause::SideTooLong},
        {"more pixels than the limit",
         {},
         [](Bytes& b) {
             // A side of 16384 still passes, as the cause is the number of pixels: 16384 x 4097 is
             // one row more than 2^26.
             patchU32(b, 18, 16384);
             patchU32(b, 22, 4097);
         },
         DecodeCause::TooManyPixels},
        {"palette index past the colours used",
         {.bitsPerPixel = 8, .coloursUsed = 2},
         nullptr,
         DecodeCause::BmpIndexPastTable},
        {"more colours used than the depth holds",
         {.bitsPerPixel = 4, .coloursUsed = 17},
         nullptr,
         DecodeCause::BmpColourTableTooLong},
        {"huge colours used",
         {.bitsPerPixel = 8},
         [](Bytes& b) { patchU32(b, 46, 0xFFFFFFFFu); },
         DecodeCause::BmpColourTableTooLong},
        {"pixel offset past the end",
         {},
         [](Bytes& b) { patchU32(b, 10, static_cast<std::uint32_t>(b.size() + 1)); },
         DecodeCause::BmpPixelOffsetPastEnd},
        {"pixel offset wrapping",
         {},
         [](Bytes& b) { patchU32(b, 10, 0xFFFFFFF0u); },
         DecodeCause::BmpPixelOffsetPastEnd},
        {"pixel offset inside the header",
         {},
         [](Bytes& b) { patchU32(b, 10, 20); },
         DecodeCause::BmpPixelOffsetInHeaders},
        {"truncated pixels", {}, [](Bytes& b) { b.pop_back(); }, DecodeCause::BmpPixelsCut},
        {"colour table cut short",
         {.bitsPerPixel = 8},
         [](Bytes& b) { b.resize(14 + 40 + 100); },
         DecodeCause::BmpColourTableCut},
        {"run-length compression at 24 bits",
         {},
         [](Bytes& b) { patchU32(b, 30, 1); },
         DecodeCause::BmpCompressionDepth},
        {"JPEG compression", {}, [](Bytes& b) { patchU32(b, 30, 4); }, DecodeCause::BmpCompression},
        {"bitfields at 24 bits", {}, [](Bytes& b) { patchU32(b, 30, 3); }, DecodeCause::BmpMasksDepth},
        {"bitfields with other masks",
         {.bitsPerPixel = 32, .bitfields = true},
         [](Bytes& b) { patchU32(b, 54, 0x0000FF00u); },
         DecodeCause::BmpMasks},
        {"3 bits per pixel", {}, [](Bytes& b) { patchU16(b, 28, 3); }, DecodeCause::BmpDepth},
        {"2 bits per pixel", {}, [](Bytes& b) { patchU16(b, 28, 2); }, DecodeCause::BmpDepth},
        {"header size 20", {}, [](Bytes& b) { patchU32(b, 14, 20); }, DecodeCause::BmpHeaderSize},
        {"header only", {}, [](Bytes& b) { b.resize(30); }, DecodeCause::BmpHeaderCut},
        {"file header only", {}, [](Bytes& b) { b.resize(14); }, DecodeCause::BmpHeaderCut},
    };
    for (const Damage& c : cases) {
        Bytes file = writeBmp(c.options);
        if (c.apply) c.apply(file);
        EXPECT_FALSE(decodePicture(file).has_value()) << c.name;
        EXPECT_FALSE(decodeBmp(file).has_value()) << c.name;
        // Without the sniffing in front, decodeBmp has to name the case's own cause, even for
        // headers that the sniffing would not take for a BMP.
        EXPECT_EQ(describe(decodeBmp(file).cause()), describe(c.cause)) << c.name;
        // Damage that the sniffing no longer takes for the format stops there.
        const DecodeCause sniffed =
            sniffFormat(file) == PictureFormat::Unknown ? DecodeCause::UnknownSignature : c.cause;
        EXPECT_EQ(describe(decodePictureWithReason(file).cause()), describe(sniffed)) << c.name;
    }
}

// A picture with literal runs, long runs and pixels that run-length data skips: a skip
// inside a row, one across rows (to a column left of where it starts, so an end of line
// comes first) and skipped rows at the top, which the end of bitmap leaves.
IndexedPicture skippingPicture() {
    // 23 x 9 leaves room for the skips below. Run-length data is stored from the bottom row up, so
    // row 8 is written first and row 0 last.
    IndexedPicture p = indexedFixture(23, 9);
    // x * 7 + x / 3 grows by 7 or 8 at each step, never by a multiple of 3, so neighbours differ:
    // 0, 1, 2, 1, 2, 0, 2 and so on. The writer finds no run here and stores the 23 pixels as one
    // literal, an odd number that also needs padding at 8 bits.
    for (int x = 0; x < p.width; ++x)
        p.indices[4 * p.width + x] = (x * 7 + x / 3) % 3;  // no two equal in a row
    // The skip inside a row: from column 3 to column 9, written as 0, 2, 6, 0.
    for (int x = 3; x < 9; ++x) p.indices[6 * p.width + x] = -1;
    // Together with the next line this is the skip across rows. Row 1 follows row 2 in the file,
    // and the next written pixel is at column 5, left of 15. A skip can't go left, so the writer
    // puts an end of line and then 0, 2, 5, 0.
    for (int x = 15; x < p.width; ++x) p.indices[2 * p.width + x] = -1;
    for (int x = 0; x < 5; ++x) p.indices[1 * p.width + x] = -1;
    // The top row comes last in the file, so no written pixel follows it and the writer goes
    // straight to the end of bitmap.
    for (int x = 0; x < p.width; ++x) p.indices[x] = -1;
    return p;
}

struct RunLengthVariant {
    const char* name;
    IndexedPicture picture;
    int bitsPerPixel;
    // When false, the data stops after the end of line of the top row. The decoder must accept
    // that, as the rows are complete by then.
    bool endOfBitmap;
    std::uint32_t headerSize;
};

TEST(BmpDecoder, DecodesRunLengthDataAsTheSamePictureUncompressed) {
    const RunLengthVariant variants[] = {
        {"RLE8", indexedFixture(), 8, true, 40},
        {"RLE4", indexedFixture(), 4, true, 40},
        {"RLE8 with skips and literals", skippingPicture(), 8, true, 40},
        {"RLE4 with skips and literals", skippingPicture(), 4, true, 40},
        {"RLE8 without its end of bitmap", indexedFixture(), 8, false, 40},
        {"RLE4, OS/2 2.x header", skippingPicture(), 4, true, 64},
    };
    for (const RunLengthVariant& v : variants) {
        SCOPED_TRACE(v.name);
        const std::uint32_t rle = v.bitsPerPixel == 8 ? kBmpRle8 : kBmpRle4;
        const auto& p = v.picture;
        const Bytes compressed =
            writeIndexedFile(p.width, p.height, v.bitsPerPixel, rle,
                             runLengthData(p, v.bitsPerPixel, v.endOfBitmap), v.headerSize);
        // The same indices without compression. Skipped pixels are stored as index 3, which
        // writeIndexedFile makes black in the table.
        const Bytes plain =
            writeIndexedFile(p.width, p.height, v.bitsPerPixel, 0, indexedRows(p, v.bitsPerPixel));
        const auto image = decodePictureWithReason(compressed);
        ASSERT_TRUE(image.has_value()) << describe(image.cause());
        const auto reference = decodePicture(plain);
        ASSERT_TRUE(reference.has_value());
        // Compares the whole images, so a pixel that the run-length data skips must come out as
        // the black that the plain file spells out.
        EXPECT_TRUE(*image == *reference);
        // These files hold 4- or 8-bit runs instead of plain 24-bit rows, so the view has nothing
        // to offer for them.
        EXPECT_FALSE(viewBmp24(compressed).has_value());
    }
    // The skipped pixels are black, the others are not.
    const Bytes skipping = writeIndexedFile(23, 9, 8, kBmpRle8, runLengthData(skippingPicture(), 8));
    const auto image = decodeBmp(skipping);
    ASSERT_TRUE(image.has_value());
    // One pixel inside the skip of row 6 and one in the top row that is never written. Column 9 of
    // row 6, checked below, is the first pixel after that skip and shows that the skip ended at
    // the right column.
    EXPECT_EQ(colourAt(*image, 5, 6), (Colour{0, 0, 0}));
    EXPECT_EQ(colourAt(*image, 22, 0), (Colour{0, 0, 0}));
    EXPECT_EQ(colourAt(*image, 9, 6), kBlue);
    EXPECT_EQ(colourAt(*image, 0, 3), kRed);
}

TEST(BmpDecoder, DecodesColourMasksAndOs2Headers) {
    // The 24-bit file serves as the reference: each file below has to decode to an equal image,
    // whatever its masks or header.
    const Image fixture = *decodePicture(writeBmp({.bitsPerPixel = 24}));
    // Equality needs each channel scaled back to the full range: 255 is stored as 31 under a
    // five-bit mask and has to return as 255. With compression 0 the writer stores no masks, so
    // the decoder must assume 5-5-5 by itself. The alpha case sets no alphaAt, which makes the
    // writer store 255 everywhere, so blending changes nothing.
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"16 bits, no compression (5-5-5)", writeMaskedBmp({.compression = 0})},
        {"16 bits, 5-5-5 masks", writeMaskedBmp({})},
        {"16 bits, 5-6-5 masks", writeMaskedBmp({.red = 0xF800, .green = 0x07E0, .blue = 0x001F})},
        {"16 bits, 4-4-4 masks in a V4 header",
         writeMaskedBmp({.red = 0x0F00, .green = 0x00F0, .blue = 0x000F, .headerSize = 108})},
        {"32 bits, R G B bytes the other way round",
         writeMaskedBmp({.bitsPerPixel = 32, .red = 0x000000FF, .green = 0x0000FF00, .blue = 0x00FF0000})},
        {"32 bits, 10-10-10 masks",
         writeMaskedBmp({.bitsPerPixel = 32, .red = 0x3FF00000, .green = 0x000FFC00, .blue = 0x000003FF})},
        {"32 bits, opaque alpha bitfields", writeMaskedBmp({.bitsPerPixel = 32,
                                                            .compression = kBmpAlphaBitfields,
                                                            .red = 0xFF000000,
                                                            .green = 0x00FF0000,
                                                            .blue = 0x0000FF00,
                                                            .alpha = 0x000000FF})},
        {"8 bits, OS/2 2.x header", writeBmp({.bitsPerPixel = 8, .headerSize = 64})},
        {"24 bits, short OS/2 2.x header", writeBmp({.bitsPerPixel = 24, .headerSize = 16})},
        {"4 bits, short OS/2 2.x header", writeBmp({.bitsPerPixel = 4, .headerSize = 16})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = decodePictureWithReason(c.file);
        ASSERT_TRUE(image.has_value()) << describe(image.cause());
        EXPECT_TRUE(*image == fixture);
        EXPECT_FALSE(image->hasCoverage());
    }
}

TEST(BmpDecoder, BlendsAlphaBitfieldsOverBlack) {
    // Column 0 is transparent, column 1 half transparent and the rest opaque. It captures nothing,
    // as alphaAt is a plain function pointer.
    const auto alphaAt = [](int x, int) -> std::uint8_t { return x == 0 ? 0 : x == 1 ? 128 : 255; };
    const MaskedOptions withAlpha[] = {
        {.bitsPerPixel = 32,
         .compression = kBmpAlphaBitfields,
         .red = 0x00FF0000,
         .green = 0x0000FF00,
         .blue = 0x000000FF,
         .alpha = 0xFF000000,
         .alphaAt = alphaAt},
        {.bitsPerPixel = 32,  // a V5 header's alpha mask, with masks other than the usual ones
         .red = 0x0000FF00,
         .green = 0x00FF0000,
         .blue = 0xFF000000,
         .alpha = 0x000000FF,
         .headerSize = 124,
         .alphaAt = alphaAt},
        {.bitsPerPixel = 16,  // 1-5-5-5 (alpha one bit: 128 rounds up to opaque)
         .compression = kBmpAlphaBitfields,
         .red = 0x7C00,
         .green = 0x03E0,
         .blue = 0x001F,
         .alpha = 0x8000,
         .alphaAt = alphaAt},
    };
    for (const MaskedOptions& m : withAlpha) {
        SCOPED_TRACE(m.bitsPerPixel);
        const auto image = decodeBmp(writeMaskedBmp(m));
        ASSERT_TRUE(image.has_value()) << describe(image.cause());
        // The alpha is used up by the blending and does not stay in the image as coverage.
        EXPECT_FALSE(image->hasCoverage());
        for (int y = 0; y < kPictureHeight; ++y) {
            EXPECT_EQ(colourAt(*image, 0, y), (Colour{0, 0, 0}));
            // Column 1 is red, and alpha 128 over black leaves 255 * 128 / 255 = 128. With one bit
            // of alpha the writer stores (128 * 1 + 127) / 255 = 1, so there the red stays whole.
            EXPECT_EQ(colourAt(*image, 1, y), m.bitsPerPixel == 16 ? kRed : (Colour{128, 0, 0}));
            EXPECT_EQ(colourAt(*image, 2, y), pictureColour(2, y));
        }
    }
    // The usual masks with a V5 header's alpha mask: the fourth byte stays ignored, as before.
    MaskedOptions usual = withAlpha[0];
    usual.compression = kBmpBitfields;
    // From 56 bytes on, the writer stores the alpha mask with plain bitfields too, so the decoder
    // does get to see it here.
    usual.headerSize = 124;
    const auto image = decodeBmp(writeMaskedBmp(usual));
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(matchesPicture(*image));
}

// Run-length data written by hand: 8 bits, 13 x 7 pixels.
Bytes rle8(std::initializer_list<std::uint8_t> data) {
    // The data goes in unchecked and without an end of bitmap being added, so each case spells out
    // its own markers. The table has 256 entries, so an index can pass its end only once the count
    // of colours used is patched.
    return writeIndexedFile(kPictureWidth, kPictureHeight, 8, kBmpRle8, Bytes(data));
}

TEST(BmpDecoder, RefusesDamagedRunLengthAndMaskFiles) {
    Bytes cut =
        writeIndexedFile(kPictureWidth, kPictureHeight, 8, kBmpRle8, runLengthData(indexedFixture(), 8));
    // The last 4 bytes are the end of line and the end of bitmap. Taking 9 therefore reaches into
    // the rows and leaves a pair without its second byte.
    cut.resize(cut.size() - 9);
    Bytes fourColours = rle8({2, 4, 0, 1});
    // A run of two pixels of index 4, where four colours used allow only 0 to 3.
    patchU32(fourColours, 46, 4);
    Bytes topDown = rle8({0, 1});
    // A negative height means rows stored from the top, which run-length data does not allow.
    patchU32(topDown, 22, static_cast<std::uint32_t>(-kPictureHeight));
    // The rows are 13 pixels wide and there are 7. A literal of 4 after a run of 10 ends at 14,
    // and a skip of 8 rows from the first one leaves the bitmap. With no data the pixel offset
    // equals the file size, which already counts as past the end. The masks 0x07E0 and 0x003F
    // share bit 5, and 0x7C000 reaches up to bit 18. A cut at 14 + 44 = 58 bytes keeps just the
    // first of the three masks.
    const struct {
        const char* name;
        Bytes file;
        DecodeCause cause;
    } cases[] = {
        {"run past the line", rle8({14, 0, 0, 1}), DecodeCause::BmpRunPastLine},
        {"run after a full line", rle8({13, 0, 1, 0, 0, 1}), DecodeCause::BmpRunPastLine},
        {"literal past the line", rle8({10, 0, 0, 4, 0, 0, 0, 0, 0, 1}), DecodeCause::BmpRunPastLine},
        {"skip past the line", rle8({0, 2, 14, 0, 0, 1}), DecodeCause::BmpRunPastLine},
        {"skip past the last row", rle8({0, 2, 0, 8, 0, 1}), DecodeCause::BmpRunPastBitmap},
        {"index past the colour table", fourColours, DecodeCause::BmpIndexPastTable},
        {"cut inside the rows", cut, DecodeCause::BmpRunLengthCut},
        {"cut inside a literal", rle8({0, 5, 0, 0}), DecodeCause::BmpRunLengthCut},
        {"cut inside a skip", rle8({0, 2, 1}), DecodeCause::BmpRunLengthCut},
        {"no data at all", rle8({}), DecodeCause::BmpPixelOffsetPastEnd},
        {"top-down", topDown, DecodeCause::BmpTopDownCompressed},
        {"RLE8 at 4 bits", writeIndexedFile(13, 7, 4, kBmpRle8, Bytes{0, 1}),
         DecodeCause::BmpCompressionDepth},
        {"RLE4 at 8 bits", writeIndexedFile(13, 7, 8, kBmpRle4, Bytes{0, 1}),
         DecodeCause::BmpCompressionDepth},
        {"OS/2 2.x Huffman", writeIndexedFile(13, 7, 8, 3, Bytes{0, 1}, 64), DecodeCause::BmpCompression},
        {"overlapping masks", writeMaskedBmp({.green = 0x07E0, .blue = 0x003F}), DecodeCause::BmpMasks},
        {"mask with a gap", writeMaskedBmp({.red = 0x7A00}), DecodeCause::BmpMasks},
        {"mask past 16 bits", writeMaskedBmp({.red = 0x7C000}), DecodeCause::BmpMasks},
        {"masks at 8 bits", writeIndexedFile(13, 7, 8, kBmpBitfields, Bytes(13 * 7)),
         DecodeCause::BmpMasksDepth},
        {"masks cut", truncated(writeMaskedBmp({}), 14 + 44), DecodeCause::BmpHeaderCut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = decodePictureWithReason(c.file);
        ASSERT_FALSE(image.has_value());
        EXPECT_EQ(describe(image.cause()), describe(c.cause));
    }
}

TEST(BmpDecoder, FewerThanSixBytesAreNoPicture) {
    EXPECT_FALSE(decodePicture(Bytes{'B', 'M', 0, 0, 0}).has_value());
    EXPECT_FALSE(decodePicture(Bytes{}).has_value());
    // The right first two letters don't help: the length is judged before the signature.
    EXPECT_EQ(decodePictureWithReason(Bytes{'B', 'M', 0, 0, 0}).cause(), DecodeCause::TooShort);
    EXPECT_EQ(decodePictureWithReason(Bytes{}).cause(), DecodeCause::TooShort);
    // Six bytes are enough to get past the length check, so here the signature decides.
    EXPECT_EQ(decodePictureWithReason(Bytes{'B', 'X', 0, 0, 0, 0}).cause(), DecodeCause::UnknownSignature);
}

}  // namespace
}  // namespace vantrel::picture
