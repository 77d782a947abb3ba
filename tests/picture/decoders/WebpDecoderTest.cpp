#include <gtest/gtest.h>

#include "ExifWriter.h"
#include "WebpWriter.h"
#include "picture/Decode.h"
#include "picture/WebpDecoder.h"

namespace vantrel::picture {
namespace {

using namespace vantrel::picture::testing;

// Lossy coding of a picture this small blurs the red column's colour into the blue next
// to it (chroma is kept at half resolution); this is still far from red turned blue.
constexpr int kLossyTolerance = 56;

// A lossy picture is compared where its colours are flat: inside the red bar and column
// and the blue field, which still tells the top from the bottom and the left from the right.
::testing::AssertionResult roughlyThePicture(const Image& image, int tolerance) {
    const struct { int x, y; } points[] = {{6, 0}, {0, 4}, {1, 6}, {6, 4}, {11, 0}, {12, 6}, {4, 3}};
    if (image.width() != kPictureWidth || image.height() != kPictureHeight)
        return ::testing::AssertionFailure() << "size " << image.width() << "x" << image.height();
    for (const auto& p : points) {
        const Colour want = pictureColour(p.x, p.y);
        const Colour got = colourAt(image, p.x, p.y);
        if (std::abs(want.red - got.red) > tolerance || std::abs(want.green - got.green) > tolerance ||
            std::abs(want.blue - got.blue) > tolerance)
            return ::testing::AssertionFailure() << "pixel (" << p.x << ", " << p.y << ") is " << int(got.red)
                                                 << "," << int(got.green) << "," << int(got.blue);
    }
    return ::testing::AssertionSuccess();
}

TEST(WebpDecoder, DecodesTheRightWayUpWithTheRightColours) {
    const struct {
        const char* name;
        WebpOptions options;
        bool lossy;
    } cases[] = {
        {"lossless", {}, false},
        {"lossless, animated: the first frame", {.animated = true}, false},
        {"lossy", {.coding = WebpCoding::Lossy}, true},
        {"lossy, animated: the first frame", {.coding = WebpCoding::Lossy, .animated = true}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = decodePictureWithReason(writeWebp(c.options));
        ASSERT_TRUE(image.has_value()) << describe(image.cause());
        if (c.lossy) {
            EXPECT_TRUE(roughlyThePicture(*image, kLossyTolerance));
        } else {
            EXPECT_TRUE(matchesPicture(*image));
        }
        EXPECT_FALSE(image->hasCoverage()) << "an opaque WebP carries no coverage";
    }
}

TEST(WebpDecoder, TurnsThePictureUprightAsItsExifSays) {
    const Image fixture = fixturePicture();
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const Bytes block = orientationBlock(static_cast<std::uint32_t>(orientation));
        // WebP's chunk is the TIFF structure alone; some writers keep JPEG's "Exif\0\0" before it.
        const Bytes tiffOnly(block.begin() + 6, block.end());
        for (const Bytes& exif : {tiffOnly, block}) {
            const auto image = decodePictureWithReason(writeWebp({.exif = exif}));
            ASSERT_TRUE(image.has_value()) << describe(image.cause());
            EXPECT_EQ(*image, uprightPicture(fixture, orientation));
        }
        const auto animated = decodeWebp(writeWebp({.animated = true, .exif = tiffOnly}));
        ASSERT_TRUE(animated.has_value()) << describe(animated.cause());
        EXPECT_EQ(*animated, uprightPicture(fixture, orientation));
    }
    // The coverage plane turns with the picture: opaque on the stored left, now at the top.
    const auto turned = decodeWebp(writeWebp({.alpha = true, .exif = orientationBlock(6)}));
    ASSERT_TRUE(turned.has_value());
    ASSERT_TRUE(turned->hasCoverage());
    EXPECT_EQ(turned->coverageRow(0)[0], webpAlpha(0));
    EXPECT_EQ(turned->coverageRow(kPictureWidth - 1)[0], webpAlpha(kPictureWidth - 1));
    // A damaged EXIF chunk leaves the picture as stored.
    Bytes damaged = orientationBlock(6);
    damaged[6] = 'X';  // neither "II" nor "MM"
    const auto asStored = decodeWebp(writeWebp({.exif = damaged}));
    ASSERT_TRUE(asStored.has_value());
    EXPECT_TRUE(matchesPicture(*asStored));
}

TEST(WebpDecoder, AlphaBecomesCoverage) {
    const struct {
        const char* name;
        WebpOptions options;
    } cases[] = {
        {"still", {.alpha = true}},
        {"animated", {.alpha = true, .animated = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = decodeWebp(writeWebp(c.options));
        ASSERT_TRUE(image.has_value()) << describe(image.cause());
        ASSERT_TRUE(image->hasCoverage());
        for (int y = 0; y < kPictureHeight; ++y) {
            for (int x = 0; x < kPictureWidth; ++x) {
                EXPECT_EQ(image->coverageRow(y)[x], webpAlpha(x)) << x << "," << y;
                // Colour is kept where something of it shows (libwebp may clear fully
                // transparent pixels in an animation's frame).
                if (webpAlpha(x) > 0) EXPECT_EQ(colourAt(*image, x, y), pictureColour(x, y)) << x << "," << y;
            }
        }
    }
}

// A reader stops after a head that refuses the file (a stream of no known format, too):
// no head of a good file may.
TEST(WebpDecoder, NoHeadOfAGoodFileRefusesIt) {
    for (const Bytes& file : {writeWebp({}), writeWebp({.coding = WebpCoding::Lossy, .alpha = true}),
                              writeWebp({.animated = true}), writeWebp({.exif = orientationBlock(6)})}) {
        for (std::size_t length = 0; length <= file.size(); ++length) {
            const auto refused = refusalFromHead(ByteView(file).first(length));
            ASSERT_FALSE(refused.has_value()) << "head of " << length << ": " << describe(*refused);
        }
    }
}

// A head refuses a file only for the reason the whole file is refused for. A bare VP8
// bitstream (which libwebp takes though the program never hands it one), alone or straight
// after a container's header with no chunk of its own, states no size, so libwebp weighs it
// against the bytes at hand: its head is not to look damaged.
TEST(WebpDecoder, AHeadOfABareBitstreamRefusesNothingTheWholeWouldNot) {
    Bytes frame{0x52, 0x06, 0x00, 0x9d, 0x01, 0x2a, 0x46, 0x50, 0x58};  // a key frame of 4166 x 16216
    frame.insert(frame.end(), 61, 0xFF);
    frame.insert(frame.end(), {0x49, 0x50});
    Bytes contained{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
    const std::uint32_t riffSize = static_cast<std::uint32_t>(4 + frame.size());
    for (int i = 0; i < 4; ++i) contained[4 + i] = static_cast<std::uint8_t>(riffSize >> (8 * i));
    contained.insert(contained.end(), frame.begin(), frame.end());
    for (const Bytes& file : {frame, contained}) {
        const auto whole = decodeWebp(file);
        ASSERT_FALSE(whole.has_value());
        for (std::size_t length = 30; length <= file.size(); ++length) {
            const auto refused = webpHeadRefusal(ByteView(file).first(length));
            if (refused) {
                EXPECT_EQ(describe(*refused), describe(whole.cause())) << length << " of " << file.size();
            }
        }
    }
    EXPECT_EQ(describe(decodeWebp(frame).cause()), describe(DecodeCause::TooManyPixels));
}

TEST(WebpDecoder, RefusesDamagedCutAndOversizedFiles) {
    const Bytes lossless = writeWebp({});
    const Bytes lossy = writeWebp({.coding = WebpCoding::Lossy});
    const Bytes animated = writeWebp({.animated = true});
    ASSERT_EQ(std::string(lossless.begin() + 12, lossless.begin() + 16), "VP8L");
    ASSERT_EQ(std::string(animated.begin() + 12, animated.begin() + 16), "VP8X");
    Bytes damagedLossless = lossless;
    for (std::size_t i = 25; i < damagedLossless.size(); ++i) damagedLossless[i] = 0xFF;
    Bytes wrongChunk = lossless;
    wrongChunk[15] = 'Q';  // "VP8Q"

    const struct {
        const char* name;
        Bytes bytes;
        DecodeCause cause;
    } cases[] = {
        {"lossless, cut in its data", truncated(lossless, lossless.size() - 10), DecodeCause::WebpDataCut},
        {"lossy, cut in its data", truncated(lossy, lossy.size() - 10), DecodeCause::WebpDataCut},
        {"animated, cut in its second frame", truncated(animated, animated.size() - 10),
         DecodeCause::WebpDataCut},
        {"cut inside its header", truncated(lossless, 14), DecodeCause::WebpHeaderCut},
        {"lossless data damaged", damagedLossless, DecodeCause::WebpDataDamaged},
        {"an unknown first chunk", wrongChunk, DecodeCause::WebpHeaderDamaged},
        {"more pixels than the limit", withLosslessSize(lossless, 16384, 16384), DecodeCause::TooManyPixels},
        {"animation canvas past the side limit", withCanvasSize(animated, 16385, 7),
         DecodeCause::SideTooLong},
    };
    for (const auto& c : cases) {
        const auto image = decodePictureWithReason(c.bytes);
        EXPECT_FALSE(image.has_value()) << c.name;
        EXPECT_EQ(describe(image.cause()), describe(c.cause)) << c.name;
    }
}

}  // namespace
}  // namespace vantrel::picture
