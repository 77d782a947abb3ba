#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "BmpWriter.h"
#include "picture/BmpDecoder.h"
#include "picture/Decode.h"
#include "picture/Sniff.h"

namespace vantrel::picture {
namespace {

using namespace vantrel::picture::testing;

struct BmpVariant {
    const char* name;
    BmpOptions options;
};

TEST(BmpDecoder, DecodesEveryVariantPixelForPixel) {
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
        const Colours colours = v.options.bitsPerPixel == 1 ? Colours::Two : Colours::Three;
        EXPECT_TRUE(matchesPicture(*image, 0, colours, v.options.width, v.options.height));
        EXPECT_FALSE(image->hasCoverage()) << "BMP pictures are opaque";
    }
}

TEST(BmpDecoder, TakesAZeroPixelOffsetAsRightAfterTheColourTable) {
    Bytes file = writeBmp({.bitsPerPixel = 8});
    patchU32(file, 10, 0);
    const auto image = decodeBmp(file);
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(matchesPicture(*image));
}

TEST(BmpDecoder, HonoursAPixelOffsetPastTheColourTable) {
    Bytes file = writeBmp({.bitsPerPixel = 24});
    file.insert(file.begin() + 54, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE});  // a gap before the rows
    patchU32(file, 10, 60);
    const auto image = decodeBmp(file);
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(matchesPicture(*image));
}

// Offsets in a 24-bit file with a 40-byte header: width 18, height 22, planes 26, bits 28,
// compression 30, colours used 46, pixel offset 10.
struct Damage {
    const char* name;
    BmpOptions options;
    void (*apply)(Bytes&);
    DecodeCause cause;  // why the file is refused
};

TEST(BmpDecoder, RefusesDamagedAndHostileFiles) {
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
             patchU32(b, 18, 0x10000);
             patchU32(b, 22, 0x10000);
         },
         DecodeCause::SideTooLong},
        {"wider than the limit", {}, [](Bytes& b) { patchU32(b, 18, 16385); }, DecodeCause::SideTooLong},
        {"more pixels than the limit",
         {},
         [](Bytes& b) {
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
        {"run-length compression",
         {.bitsPerPixel = 8},
         [](Bytes& b) { patchU32(b, 30, 1); },
         DecodeCause::BmpCompression},
        {"JPEG compression", {}, [](Bytes& b) { patchU32(b, 30, 4); }, DecodeCause::BmpCompression},
        {"bitfields at 24 bits", {}, [](Bytes& b) { patchU32(b, 30, 3); }, DecodeCause::BmpMasksDepth},
        {"bitfields with other masks",
         {.bitsPerPixel = 32, .bitfields = true},
         [](Bytes& b) { patchU32(b, 54, 0x0000FF00u); },
         DecodeCause::BmpMasks},
        {"3 bits per pixel", {}, [](Bytes& b) { patchU16(b, 28, 3); }, DecodeCause::BmpDepth},
        {"16 bits per pixel", {}, [](Bytes& b) { patchU16(b, 28, 16); }, DecodeCause::BmpDepth},
        {"header size 20", {}, [](Bytes& b) { patchU32(b, 14, 20); }, DecodeCause::BmpHeaderSize},
        {"header only", {}, [](Bytes& b) { b.resize(30); }, DecodeCause::BmpHeaderCut},
        {"file header only", {}, [](Bytes& b) { b.resize(14); }, DecodeCause::BmpHeaderCut},
    };
    for (const Damage& c : cases) {
        Bytes file = writeBmp(c.options);
        if (c.apply) c.apply(file);
        EXPECT_FALSE(decodePicture(file).has_value()) << c.name;
        EXPECT_FALSE(decodeBmp(file).has_value()) << c.name;
        EXPECT_EQ(describe(decodeBmp(file).cause()), describe(c.cause)) << c.name;
        // Damage that the sniffing no longer takes for the format stops there.
        const DecodeCause sniffed =
            sniffFormat(file) == PictureFormat::Unknown ? DecodeCause::UnknownSignature : c.cause;
        EXPECT_EQ(describe(decodePictureWithReason(file).cause()), describe(sniffed)) << c.name;
    }
}

TEST(BmpDecoder, FewerThanSixBytesAreNoPicture) {
    EXPECT_FALSE(decodePicture(Bytes{'B', 'M', 0, 0, 0}).has_value());
    EXPECT_FALSE(decodePicture(Bytes{}).has_value());
    EXPECT_EQ(decodePictureWithReason(Bytes{'B', 'M', 0, 0, 0}).cause(), DecodeCause::TooShort);
    EXPECT_EQ(decodePictureWithReason(Bytes{}).cause(), DecodeCause::TooShort);
    EXPECT_EQ(decodePictureWithReason(Bytes{'B', 'X', 0, 0, 0, 0}).cause(), DecodeCause::UnknownSignature);
}

}  // namespace
}  // namespace vantrel::picture
