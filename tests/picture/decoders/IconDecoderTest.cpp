/*
 * Builds icon and cursor files in memory and checks which image the decoder chooses, its colours
 * and its coverage. writeIcon lays out a directory followed by the images, and patchU16 or
 * patchU32 then change single fields to make entries unreadable or whole files invalid. Colours
 * are checked by matchesPicture, and coverage comes either from the AND mask, checked by
 * hasMaskCoverage, or from an alpha channel. Inverted colours mark the entries that must not be
 * chosen.
 */
#include <gtest/gtest.h>

#include "IconWriter.h"
#include "picture/Decode.h"
#include "picture/IconDecoder.h"

namespace vantrel::picture {
namespace {

using namespace vantrel::picture::testing;

// Coverage against the fixture's mask (0 where masked, 255 elsewhere).
::testing::AssertionResult hasMaskCoverage(const Image& image) {
    // Checked first because the loops below read coverageRow.
    if (!image.hasCoverage()) return ::testing::AssertionFailure() << "no coverage";
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // In a 40 x 30 picture this expects 0 in column 39 and at (38, 28), and 255 elsewhere.
            // The comparison is exact, as a one-bit mask knows no values between.
            const int want = iconMasked(x, y, image.width(), image.height()) ? 0 : 255;
            if (image.coverageRow(y)[x] != want) {
                return ::testing::AssertionFailure() << "coverage at " << x << "," << y << " is "
                                                     << int(image.coverageRow(y)[x]) << ", expected " << want;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// One file with a single image; type is the resource type in the file's header, 1 for an icon and
// 2 for a cursor.
struct IconVariant {
    const char* name;
    IconEntry entry;
    int type = 1;
};

TEST(IconDecoder, DecodesBitmapsWithTheirMask) {
    // With alpha all zero the mask has to decide, or the whole picture would vanish. At 33 wide, a
    // mask row takes two 32-bit words, and the masked last column, x = 32, is the top bit of byte
    // 4, so a reader that assumes one word a row misses it.
    const IconVariant variants[] = {
        {"1 bit", {.bitsPerPixel = 1}},
        {"4 bits", {.bitsPerPixel = 4}},
        {"8 bits", {.bitsPerPixel = 8}},
        {"24 bits", {.bitsPerPixel = 24}},
        {"32 bits, alpha all zero", {.bitsPerPixel = 32, .alpha = IconAlpha::Zero}},
        {"cursor, 8 bits", {.bitsPerPixel = 8}, 2},
        {"33 wide (two mask words a row)", {.width = 33, .height = 5, .bitsPerPixel = 24}},
    };
    for (const IconVariant& v : variants) {
        SCOPED_TRACE(v.name);
        const auto image = decodePicture(writeIcon({v.entry}, v.type));
        ASSERT_TRUE(image.has_value());
        // A one-bit image has room for two palette entries only, so it is compared with the
        // two-colour form of the fixture.
        const Colours colours = v.entry.bitsPerPixel == 1 ? Colours::Two : Colours::Three;
        EXPECT_TRUE(matchesPicture(*image, 0, colours, v.entry.width, v.entry.height));
        EXPECT_TRUE(hasMaskCoverage(*image));
    }
}

TEST(IconDecoder, TakesTheAlphaOfA32BitImage) {
    // The writer leaves the AND mask clear for this alpha mode, so a decoder that used the mask
    // would give 255 everywhere and fail below.
    const auto image = decodeIcon(writeIcon({{.bitsPerPixel = 32, .alpha = IconAlpha::Picture}}));
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(matchesPicture(*image));
    ASSERT_TRUE(image->hasCoverage());
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x)
            EXPECT_EQ(image->coverageRow(y)[x], pictureAlpha(x, y)) << x << "," << y;
    }
}

TEST(IconDecoder, TakesAPngEntryWithItsAlpha) {
    // The small bitmap comes first and is inverted, so taking it would fail on both size and
    // colours.
    const auto image =
        decodeIcon(writeIcon({{.width = 16, .height = 16, .bitsPerPixel = 32, .inverted = true},
                              {.width = 40, .height = 30, .png = true}}));
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(matchesPicture(*image, 0, Colours::Three, 40, 30));
    ASSERT_TRUE(image->hasCoverage());
    // Rows come first: (38, 28) is width - 2, height - 2 of the 40 x 30 image. The 128 in the next
    // check is a value that only the PNG's alpha channel can give, not a one-bit mask.
    EXPECT_EQ(image->coverageRow(28)[38], 0);   // the green pixel
    EXPECT_EQ(image->coverageRow(10)[0], 128);  // the red column
    EXPECT_EQ(image->coverageRow(0)[10], 255);
}

TEST(IconDecoder, ChoosesTheLargestThenTheDeepestImage) {
    // Only the expected choice is not inverted.
    const struct {
        // The expected image of the first two cases stands in the middle, so taking simply the
        // first or the last entry fails. In the last case both entries agree in size and depth,
        // and only their position decides.
        const char* name;
        std::vector<IconEntry> entries;
        int width, height;
    } cases[] = {
        {"largest wins over deeper",
         {{.width = 16, .height = 16, .bitsPerPixel = 32, .inverted = true, .alpha = IconAlpha::Zero},
          {.width = 32, .height = 32, .bitsPerPixel = 4},
          {.width = 24, .height = 24, .bitsPerPixel = 24, .inverted = true}},
         32,
         32},
        {"deepest of equal size",
         {{.width = 32, .height = 32, .bitsPerPixel = 4, .inverted = true},
          {.width = 32, .height = 32, .bitsPerPixel = 24},
          {.width = 32, .height = 32, .bitsPerPixel = 8, .inverted = true}},
         32,
         32},
        {"first of equals",
         {{.width = 20, .height = 10, .bitsPerPixel = 8},
          {.width = 20, .height = 10, .bitsPerPixel = 8, .inverted = true}},
         20,
         10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = decodeIcon(writeIcon(c.entries));
        ASSERT_TRUE(image.has_value());
        // Where the sizes are equal, only the inverted colours reveal a wrong choice.
        EXPECT_TRUE(matchesPicture(*image, 0, Colours::Three, c.width, c.height));
    }
}

TEST(IconDecoder, PassesOverEntriesThatCannotBeRead) {
    // The second entry, {}, is the default 24-bit fixture. It is smaller, so it can be chosen only
    // after the 64 x 64 one has been passed over.
    Bytes file = writeIcon({{.width = 64, .height = 64, .inverted = true}, {}});
    patchU32(file, iconEntryField(0, 12), static_cast<std::uint32_t>(file.size()));  // the big one is gone
    const auto image = decodeIcon(file);
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(matchesPicture(*image));

    // A PNG entry cut inside its signature or its header cannot tell its size.
    for (const std::uint32_t size : {7u, 8u, 25u}) {
        // Only the size field in the directory is changed; the PNG's bytes are still in the file,
        // so the decoder must keep to the declared size. A PNG has 8 signature bytes and a header
        // chunk that ends at byte 33: 7 cuts the signature, 8 leaves no header, and 25 stops
        // inside it.
        Bytes cut = writeIcon({{.width = 64, .height = 64, .png = true}, {}});
        patchU32(cut, iconEntryField(0, 8), size);
        const auto chosen = decodeIcon(cut);
        ASSERT_TRUE(chosen.has_value()) << size;
        EXPECT_TRUE(matchesPicture(*chosen)) << size;
    }
}

// Every entry in directory order, PNG and bitmap alike; unreadable entries left out,
// cursors and damaged directories give nothing.
TEST(IconDecoder, DecodesEveryImageOfAnIconInDirectoryOrder) {
    Bytes file = writeIcon({{.width = 40, .height = 30, .png = true},
                            {.width = 64, .height = 64},
                            {.width = 16, .height = 16, .bitsPerPixel = 8}});
    patchU32(file, iconEntryField(1, 12),
             static_cast<std::uint32_t>(file.size()));  // the 64 x 64 one is gone
    const std::vector<Image> images = decodeIconImages(file);
    // Must stop the test when it fails, because images[0] and images[1] are read next.
    ASSERT_EQ(images.size(), 2u);
    EXPECT_TRUE(matchesPicture(images[0], 0, Colours::Three, 40, 30));
    EXPECT_EQ(images[0].coverageRow(10)[0], 128);
    EXPECT_TRUE(matchesPicture(images[1], 0, Colours::Three, 16, 16));
    EXPECT_TRUE(hasMaskCoverage(images[1]));

    Bytes longDirectory = writeIcon({{}});
    // The count is at offset 4. 200 entries would need a directory of 6 + 16 * 200 = 3206 bytes.
    patchU16(longDirectory, 4, 200);
    // The same layout with resource type 2 is accepted by decodePicture above, but
    // decodeIconImages takes icons only.
    EXPECT_TRUE(decodeIconImages(writeIcon({{}}, 2)).empty()) << "cursor";
    EXPECT_TRUE(decodeIconImages(longDirectory).empty()) << "directory longer than the file";
    EXPECT_TRUE(decodeIconImages(truncated(writeIcon({{}}), 5)).empty()) << "cut inside the directory";
}

TEST(IconDecoder, RefusesDamagedAndHostileFiles) {
    const Bytes good = writeIcon({{}});
    // The six-byte header and one 16-byte entry, so the bitmap header starts at byte 22.
    const std::size_t image = 6 + 16;
    Bytes longDirectory = good;
    patchU16(longDirectory, 4, 200);
    Bytes outside = good;
    // The offset itself lies inside the file, but the entry's size reaches past the end from
    // there.
    patchU32(outside, iconEntryField(0, 12), static_cast<std::uint32_t>(good.size() - 10));
    Bytes wrapping = good;
    // Added up in 32 bits, offset and size would wrap to a small number: 0xFFFFFFF0 + 0x28 gives
    // 0x18, which looks like a place inside the file.
    patchU32(wrapping, iconEntryField(0, 12), 0xFFFFFFF0u);
    Bytes sizeTooLarge = good;
    // Only good.size() - 22 bytes follow the offset, so this size runs 22 bytes too far.
    patchU32(sizeTooLarge, iconEntryField(0, 8), static_cast<std::uint32_t>(good.size()));
    // Both the file and the entry's size end four bytes into the mask.
    const std::size_t maskStart = image + 40 + dibStride(kPictureWidth, 24) * kPictureHeight;  // rows padded
    Bytes maskCut = truncated(good, maskStart + 4);
    // The entry must fit the shortened file exactly; otherwise it would be refused as lying
    // outside the file before the mask is looked at.
    patchU32(maskCut, iconEntryField(0, 8), static_cast<std::uint32_t>(maskCut.size() - image));
    Bytes topDown = good;
    // Offset 8 of the bitmap header is the height, which in an icon counts colour rows and mask
    // rows together, hence the 2. A negative height means rows stored from the top down.
    patchU32(topDown, image + 8, static_cast<std::uint32_t>(-2 * kPictureHeight));
    Bytes badHeader = good;
    patchU32(badHeader, image, 20);
    Bytes noImages = good;
    patchU16(noImages, 4, 0);
    Bytes type3 = good;
    patchU16(type3, 2, 3);
    Bytes paletteIndex = writeIcon({{.bitsPerPixel = 8}});
    patchU32(paletteIndex, image + 32, 2);  // two colours used: the green pixel's index 2 is past them
    Bytes damagedPng = writeIcon({{.png = true}});
    // XOR with a nonzero value changes the byte whatever it held. A PNG closes with a 12-byte IEND
    // chunk, so the byte 30 from the end lies ahead of that.
    damagedPng[damagedPng.size() - 30] ^= 0x55;

    // In the last case the directory is complete, but its entry points to byte 22, which is
    // exactly where the file ends.
    const struct {
        const char* name;
        Bytes bytes;
        DecodeCause cause;  // why the file is refused
    } cases[] = {
        {"no images", noImages, DecodeCause::IconNoImages},
        {"resource type 3", type3, DecodeCause::IconDirectory},
        {"directory longer than the file", longDirectory, DecodeCause::IconDirectoryCut},
        {"image offset outside the file", outside, DecodeCause::IconImageOutsideFile},
        {"image offset wrapping", wrapping, DecodeCause::IconImageOutsideFile},
        {"image size past the end", sizeTooLarge, DecodeCause::IconImageOutsideFile},
        {"mask cut short", maskCut, DecodeCause::IconImageCut},
        {"top-down bitmap", topDown, DecodeCause::BmpTopDownIcon},
        {"unknown bitmap header", badHeader, DecodeCause::BmpHeaderSize},
        {"palette index past the colours used", paletteIndex, DecodeCause::BmpIndexPastTable},
        {"damaged PNG image", damagedPng, DecodeCause::PngDataDamaged},
        {"directory only", truncated(good, image), DecodeCause::IconImageOutsideFile},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(decodeIcon(c.bytes).has_value()) << c.name;
        EXPECT_EQ(describe(decodeIcon(c.bytes).cause()), describe(c.cause)) << c.name;
        // The general entry point must refuse the file as well, not only the icon decoder called
        // directly.
        EXPECT_FALSE(decodePicture(c.bytes).has_value()) << c.name;
    }
}

}  // namespace
}  // namespace vantrel::picture
