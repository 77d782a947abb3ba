/*
 * Builds GIF files in memory and checks that the decoder gives back the expected pixels, or
 * refuses with the expected cause. Plain variants are written by giflib, while streams giflib will
 * not produce go through the test code's own LZW encoder or code packer and the raw file writer.
 * Pixels are compared exactly, since palette colours survive GIF unchanged. The raw writer is
 * first proved on legal streams, so a refusal in the damage table can be put down to the damage
 * itself.
 */
#include <gtest/gtest.h>

#include "GifWriter.h"
#include "picture/Decode.h"
#include "picture/GifDecoder.h"

namespace vantrel::picture {
namespace {

using namespace vantrel::picture::testing;

// The same options write the file and give the size expected of the decoded picture, so a variant
// cannot disagree with its own check.
struct GifVariant {
    const char* name;
    GifOptions options;
};

TEST(GifDecoder, DecodesTheFirstImageAtItsOwnSize) {
    // Height 19 makes the interlace passes uneven: 3, 2, 5 and 9 rows. The second image is solid
    // green, so returning it instead of the first would fail the comparison. The screen variants
    // show that the screen's size and the image's offset neither crop nor enlarge the result.
    const GifVariant variants[] = {
        {"global colour table", {}},
        {"local colour table", {.localTable = true}},
        {"GIF87a", {.gif87a = true}},
        {"interlaced", {.height = 19, .screenHeight = 19, .interlaced = true}},
        {"transparent index not applied", {.transparentIndex = 1}},
        {"second image ignored", {.secondImage = true}},
        {"inside a larger screen", {.screenWidth = 40, .screenHeight = 30, .left = 5, .top = 3}},
        {"partly outside the screen", {.screenWidth = 10, .screenHeight = 5, .left = 4, .top = 2}},
        {"wholly outside the screen", {.screenWidth = 10, .screenHeight = 5, .left = 900, .top = 700}},
        {"huge screen over a tiny image", {.screenWidth = 65535, .screenHeight = 65535, .left = 60000}},
    };
    for (const GifVariant& v : variants) {
        SCOPED_TRACE(v.name);
        const auto image = decodePicture(writeGif(v.options));
        ASSERT_TRUE(image.has_value());
        EXPECT_TRUE(matchesPicture(*image, 0, Colours::Three, v.options.width, v.options.height));
        // Also holds for the variant that names index 1 transparent: its red pixels must stay red
        // and opaque.
        EXPECT_FALSE(image->hasCoverage()) << "GIF pictures are opaque";
    }
}

TEST(GifDecoder, GoesOnWithAFullDictionaryWithoutAClearCode) {
    const FullDictionaryGif gif = fullDictionaryGif();
    const LzwResult& lzw = gif.lzw;
    const int kSide = gif.width;
    const int rows = gif.height;
    // Guards the indexing below. The fixture pads its last row with code 0, one pixel each: 30100
    // indices at width 160 would need 189 rows and 140 padding pixels.
    ASSERT_EQ(lzw.indices.size(), static_cast<std::size_t>(rows) * kSide);
    ASSERT_GT(lzw.codesAfterFull, 1000) << "the fixture must run long on a full dictionary";

    const auto image = decodeGif(gif.file());
    ASSERT_TRUE(image.has_value());
    // The noise uses all four indices, black included, so pixels are checked against the encoder's
    // own index list instead of the fixture picture.
    const std::vector<GifColorType> palette = gifPalette();
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const GifColorType& want = palette[lzw.indices[y * kSide + x]];
            ASSERT_EQ(colourAt(*image, x, y), (Colour{want.Red, want.Green, want.Blue})) << x << "," << y;
        }
    }
}

TEST(GifDecoder, DecodesRawStreamsOfEveryCodeSize) {
    // Also checks the raw writer, so that the hostile cases below differ by their damage only.
    for (int codeSize = 1; codeSize <= 8; ++codeSize) {
        SCOPED_TRACE(codeSize);
        // At code size 1 the clear code is 2, so only indices 0 and 1 can stand for pixels and a
        // third colour has no code.
        const Colours colours = codeSize == 1 ? Colours::Two : Colours::Three;
        std::vector<std::uint8_t> indices;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 50; ++x)
                indices.push_back(static_cast<std::uint8_t>(pictureIndex(x, y, 50, 40, colours)));
        }
        // The 2000 pixels add fewer than 2000 entries to a table that starts at 258 at most, so it
        // never reaches 4096 and the full-dictionary mode makes no difference here.
        const Bytes lzw = lzwEncode(indices, codeSize, FullDictionary::Clear).data;
        const auto image = decodeGif(writeRawGif({.screenWidth = 50,
                                                  .screenHeight = 40,
                                                  .tableBits = codeSize,
                                                  .width = 50,
                                                  .height = 40,
                                                  .minCodeSize = codeSize,
                                                  .lzw = lzw}));
        ASSERT_TRUE(image.has_value());
        EXPECT_TRUE(matchesPicture(*image, 0, colours, 50, 40));
    }
}

TEST(GifDecoder, DecodesAStreamThatStartsWithoutAClearCode) {
    // Clear codes are optional at the start: 1, 0, then entry 6 (= 1 0), then the end.
    const Bytes data = [] {
        // Packed from the lowest bit up, the 13 bits become the bytes 0x81 0x0B. Reading the end
        // code with 3 bits instead of 4 would give 2, a pixel, and the stream would not end there.
        CodePacker packer;
        for (int code : {1, 0, 6}) packer.put(code, 3);
        packer.put(5, 4);  // the codes have widened: four entries defined or pending
        return packer.finish();
    }();
    const auto image =
        decodeGif(writeRawGif({.screenWidth = 4, .screenHeight = 1, .width = 4, .height = 1, .lzw = data}));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(colourAt(*image, 0, 0), kRed);
    EXPECT_EQ(colourAt(*image, 1, 0), kBlue);
    EXPECT_EQ(colourAt(*image, 2, 0), kRed);
    EXPECT_EQ(colourAt(*image, 3, 0), kBlue);
}

// Widths are given by hand because the packer does not track the table. That allows streams the
// encoder would never write, but the caller must widen the codes where a decoder would.
Bytes codes(std::initializer_list<std::pair<int, int>> codeAndWidth) {
    CodePacker packer;
    for (const auto& [code, width] : codeAndWidth) packer.put(code, width);
    return packer.finish();
}

TEST(GifDecoder, RefusesDamagedAndHostileFiles) {
    // A sound stream for the cases whose damage lies in the header fields, so the compressed data
    // is not what gets them refused.
    const Bytes picture = lzwEncode(pictureIndices(), 2, FullDictionary::Clear).data;
    const Bytes good = writeGif({});
    Bytes noTable = writeRawGif({.tableBits = 0, .lzw = picture});
    // Keeps the first 25 bytes (6 of signature, 7 of screen, 12 of colours), then puts the trailer
    // where an image would begin. The zeros up to 40 bytes follow the trailer, and the expected
    // cause is a missing image, not a cut file.
    Bytes trailerFirst = good;
    trailerFirst.resize(13 + 12);  // header, screen, four colours
    trailerFirst.push_back(0x3B);
    trailerFirst.resize(40, 0);

    // Each cause pins down which check refuses the file. The 8192 square one must pass the side
    // limit and fail for lack of data; index 6 is a valid code at code size 3 but lies past a
    // table of four.
    const struct {
        const char* name;
        Bytes bytes;
        DecodeCause cause;  // why the file is refused
    } cases[] = {
        {"zero width", writeRawGif({.width = 0, .lzw = picture}), DecodeCause::EmptyPicture},
        {"zero height", writeRawGif({.height = 0, .lzw = picture}), DecodeCause::EmptyPicture},
        {"wider than the limit",
         writeRawGif({.screenWidth = 20000, .width = 20000, .height = 1, .lzw = picture}),
         DecodeCause::SideTooLong},
        {"more pixels than its data can hold",
         writeRawGif(
             {.screenWidth = 8192, .screenHeight = 8192, .width = 8192, .height = 8192, .lzw = picture}),
         DecodeCause::GifDataCut},
        // Clear (4), then 7: the first free code is 6, so 7 is not in the table yet.
        {"code beyond the table",
         writeRawGif({.width = 2, .height = 1, .lzw = codes({{4, 3}, {1, 3}, {7, 3}, {5, 3}})}),
         DecodeCause::GifCodePastTable},
        {"first code not a pixel",
         writeRawGif({.width = 2, .height = 1, .lzw = codes({{4, 3}, {6, 3}, {5, 3}})}),
         DecodeCause::GifCodePastTable},
        {"minimum code size 0", writeRawGif({.minCodeSize = 0, .lzw = picture}), DecodeCause::GifCodeSize},
        {"minimum code size 9", writeRawGif({.minCodeSize = 9, .lzw = picture}), DecodeCause::GifCodeSize},
        {"minimum code size 12", writeRawGif({.minCodeSize = 12, .lzw = picture}), DecodeCause::GifCodeSize},
        // Code size 3 gives indices up to 7 against a table of four colours.
        {"index past the colour table",
         writeRawGif({.width = 1, .height = 1, .minCodeSize = 3, .lzw = codes({{8, 4}, {6, 4}, {9, 4}})}),
         DecodeCause::GifIndexPastTable},
        {"no colour table", noTable, DecodeCause::GifNoColourTable},
        {"cut inside the image data", truncated(good, good.size() - 8), DecodeCause::GifDataCut},
        {"cut after the image descriptor", truncated(good, good.size() - 20), DecodeCause::GifDataCut},
        {"cut inside the colour table", truncated(good, 20), DecodeCause::GifHeaderCut},
        {"trailer before any image", trailerFirst, DecodeCause::GifNoImage},
        {"no image data at all", writeRawGif({.lzw = {}}), DecodeCause::GifDataCut},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(decodePicture(c.bytes).has_value()) << c.name;
        // Comparing the descriptions makes a mismatch print both texts, and EXPECT lets the
        // remaining cases run.
        EXPECT_EQ(describe(decodePictureWithReason(c.bytes).cause()), describe(c.cause)) << c.name;
    }
}

}  // namespace
}  // namespace vantrel::picture
