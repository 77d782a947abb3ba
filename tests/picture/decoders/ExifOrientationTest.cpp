#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "ExifWriter.h"
#include "picture/Canvas.h"
#include "picture/Decode.h"
#include "picture/ExifOrientation.h"
#include "picture/JpegDecoder.h"
#include "picture/Orientation.h"

namespace vantrel::picture {
namespace {

using namespace vantrel::picture::testing;

constexpr int kTolerance = 8;  // quality 100 without subsampling, as the decoder's own tests

// Every orientation, both byte orders: the decoded picture is the fixture, upright.
TEST(ExifOrientation, EveryOrientationComesOutUpright) {
    for (const bool bigEndian : {false, true}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(::testing::Message()
                         << "orientation " << orientation << (bigEndian ? " MM" : " II"));
            const Bytes file = orientedJpeg(orientation, orientationBlock(orientation, bigEndian));
            const Decoded image = decodePictureWithReason(file);
            ASSERT_TRUE(image.has_value()) << describe(image.cause());
            EXPECT_TRUE(matchesPicture(*image, kTolerance));
        }
    }
}

// The reduced decoding every avatar takes: upright too, its own size that of the upright
// picture, the scale chosen on the shorter side (the same either way round).
TEST(ExifOrientation, ReducedDecodingIsUprightAtTheSameScale) {
    const DecodeResult<ReducedJpeg> stored =
        decodeJpegReduced(orientedJpeg(1, orientationBlock(1), 80, 48), 12);
    ASSERT_TRUE(stored.has_value());
    for (const int orientation : {6, 8, 3, 5}) {
        SCOPED_TRACE(orientation);
        const Bytes file = orientedJpeg(orientation, orientationBlock(orientation), 80, 48);
        const DecodeResult<ReducedJpeg> reduced = decodeJpegReduced(file, 12);
        ASSERT_TRUE(reduced.has_value());
        EXPECT_EQ(reduced->scale, 4);
        EXPECT_EQ(reduced->width, 80);
        EXPECT_EQ(reduced->height, 48);
        EXPECT_EQ(reduced->exif.orientation, static_cast<Orientation>(orientation));
        // The same picture as the one stored upright, but for the DCT's rounding: the bar and
        // the column stay where they are (a turn left out or wrong would move them).
        ASSERT_EQ(reduced->image.width(), stored->image.width());
        ASSERT_EQ(reduced->image.height(), stored->image.height());
        int largest = 0;
        for (std::size_t i = 0; i < reduced->image.rowBytes() * reduced->image.height(); ++i)
            largest = std::max(largest, std::abs(reduced->image.data()[i] - stored->image.data()[i]));
        EXPECT_LE(largest, 24);
        // The avatar's picture has the upright size.
        const std::optional<Picture> avatar = Picture::fromFile(file);
        ASSERT_TRUE(avatar.has_value());
        EXPECT_EQ(avatar->width(), 80);
        EXPECT_EQ(avatar->height(), 48);
    }
}

// A picture whose EXIF is damaged is drawn as stored, never refused; each damage has its reason.
TEST(ExifOrientation, DamagedBlocksMeanNormalWithAReason) {
    auto cut = [](Bytes b, std::size_t size) {
        b.resize(size);
        return b;
    };
    auto patched = [](Bytes b, std::size_t at, std::uint8_t value) {
        b[at] = value;
        return b;
    };
    const Bytes good = orientationBlock(6);  // IFD0 at TIFF offset 8: block byte 14
    struct Case {
        const char* name;
        Bytes block;
        std::optional<ExifRefusal> refusal;
    } cases[] = {
        {"no orientation tag", exifBlock({{0x0100, kLong, 1, 640}}), std::nullopt},
        {"no directory entries", exifBlock({}), std::nullopt},
        {"not EXIF (XMP shares the marker)", Bytes{'h', 't', 't', 'p', ':', '/', '/'}, ExifRefusal::NotExif},
        {"empty", Bytes{}, ExifRefusal::NotExif},
        {"cut in the TIFF header", cut(good, 10), ExifRefusal::TiffHeaderCut},
        {"byte order IM", patched(good, 7, 'M'), ExifRefusal::ByteOrder},
        {"magic 43", patched(good, 8, 43), ExifRefusal::TiffMagic},
        {"first directory past the end", patched(good, 10, 0xF0), ExifRefusal::FirstIfdOutside},
        {"first directory at the last byte",
         patched(good, 10, static_cast<std::uint8_t>(good.size() - 6 - 1)), ExifRefusal::FirstIfdOutside},
        {"entry count past the end", patched(good, 14, 200), ExifRefusal::IfdEntriesCut},
        {"cut inside the orientation entry", cut(good, 14 + 2 + 12 + 6), ExifRefusal::IfdEntriesCut},
        {"orientation as a LONG", exifBlock({{kOrientationTag, kLong, 1, 6}}), ExifRefusal::OrientationType},
        {"two orientation values", exifBlock({{kOrientationTag, kShort, 2, 6}}),
         ExifRefusal::OrientationType},
        {"orientation 0", orientationBlock(0), ExifRefusal::OrientationValue},
        {"orientation 9", orientationBlock(9), ExifRefusal::OrientationValue},
        {"orientation 0xFFFF, big-endian", orientationBlock(0xFFFF, true), ExifRefusal::OrientationValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExifOrientation exif = readExifOrientation(c.block);
        EXPECT_EQ(exif.orientation, Orientation::Normal);
        EXPECT_EQ(exif.refusal, c.refusal);
        if (exif.refusal) EXPECT_FALSE(describe(*exif.refusal).empty());
        // In a file: the stored picture, decoded as it is.
        const Decoded image = decodePictureWithReason(orientedJpeg(1, c.block));
        ASSERT_TRUE(image.has_value()) << describe(image.cause());
        EXPECT_TRUE(matchesPicture(*image, kTolerance));
    }
}

// The first EXIF block counts: an XMP block before it is passed over, a second EXIF ignored.
TEST(ExifOrientation, TheFirstExifBlockCounts) {
    JpegOptions options;
    options.width = kPictureHeight;
    options.height = kPictureWidth;
    options.colour = [](int sx, int sy) {
        int x = 0, y = 0;
        uprightPlace(8, sx, sy, kPictureHeight, kPictureWidth, x, y);
        return pictureColour(x, y);
    };
    const std::string xmp = "http://ns.adobe.com/xap/1.0/";
    options.app1 = {Bytes(xmp.begin(), xmp.end()), orientationBlock(8), orientationBlock(3)};
    const Decoded image = decodePictureWithReason(writeJpeg(options));
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(matchesPicture(*image, kTolerance));
}

// The step itself, on a picture with coverage (as the coming decoders of HEIC and WebP give).
TEST(Orientation, TurnsCoverageWithThePixels) {
    Image image = *Image::create(3, 2, Coverage::Present);
    for (int i = 0; i < 6; ++i) {
        image.data()[i * 3] = static_cast<std::uint8_t>(i);
        image.coverage()[i] = static_cast<std::uint8_t>(100 + i);
    }
    // Stored 0 1 2 / 3 4 5; a quarter turn clockwise shows 3 0 / 4 1 / 5 2.
    const Decoded turned = orientImage(image, Orientation::Rotate90);
    ASSERT_TRUE(turned.has_value());
    ASSERT_EQ(turned->width(), 2);
    ASSERT_EQ(turned->height(), 3);
    const int expected[] = {3, 0, 4, 1, 5, 2};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(turned->data()[i * 3], expected[i]);
        EXPECT_EQ(turned->coverage()[i], 100 + expected[i]);
    }
    const Decoded same = orientImage(image, Orientation::Normal);
    EXPECT_EQ(*same, image);
}

}  // namespace
}  // namespace vantrel::picture
