#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "picture/BmpEncoder.h"
#include "picture/Decode.h"
#include "picture/drawing/DrawingFixtures.h"

namespace vantrel::picture {
namespace {

using testing::patternImage;
using testing::setRgb;

std::uint32_t u32At(const Bytes& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
}
std::uint16_t u16At(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

TEST(BmpEncoder, SmallAsymmetricPictureGoldenBytes) {
    // 3 x 2: red top-left, blue bottom-right, the rest black. Rows of 9 bytes padded to 12,
    // the bottom row first, each pixel blue, green, red.
    Image image = *Image::create(3, 2);
    setRgb(image, 0, 0, Rgb{255, 0, 0});
    setRgb(image, 2, 1, Rgb{0, 0, 255});
    const Bytes expected = {
        'B',
        'M',
        0x4E,
        0,
        0,
        0,  // file size 78
        0,
        0,
        0,
        0,  // reserved
        0x36,
        0,
        0,
        0,  // pixels at 54
        40,
        0,
        0,
        0,  // header size
        3,
        0,
        0,
        0,  // width
        2,
        0,
        0,
        0,  // height, positive: bottom-up
        1,
        0,
        24,
        0,  // planes, bits per pixel
        0,
        0,
        0,
        0,  // no compression
        24,
        0,
        0,
        0,  // image size 2 x 12
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,  // resolutions
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,  // colours used, important
        // bottom row: black, black, blue; padding
        0,
        0,
        0,
        0,
        0,
        0,
        0xFF,
        0,
        0,
        0,
        0,
        0,
        // top row: red, black, black; padding
        0,
        0,
        0xFF,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
    };
    EXPECT_EQ(encodeBmp24(image), expected);
}

TEST(BmpEncoder, HeaderFieldsFollowTheSize) {
    struct Case {
        int width, height;
        std::uint32_t rowBytes;
    };
    for (const Case c : {Case{144, 144, 432}, Case{1, 1, 4}, Case{2, 3, 8}, Case{5, 1, 16}}) {
        const Bytes file = encodeBmp24(patternImage(c.width, c.height));
        const std::uint32_t imageSize = c.rowBytes * c.height;
        ASSERT_EQ(file.size(), 54 + imageSize);
        EXPECT_EQ(u32At(file, 2), 54 + imageSize);
        EXPECT_EQ(u32At(file, 10), 54u);
        EXPECT_EQ(u32At(file, 14), 40u);
        EXPECT_EQ(u32At(file, 18), std::uint32_t(c.width));
        EXPECT_EQ(u32At(file, 22), std::uint32_t(c.height));
        EXPECT_EQ(u16At(file, 26), 1);
        EXPECT_EQ(u16At(file, 28), 24);
        EXPECT_EQ(u32At(file, 30), 0u);
        EXPECT_EQ(u32At(file, 34), imageSize);
    }
    EXPECT_EQ(encodeBmp24(patternImage(144, 144)).size(), 62262u);
}

TEST(BmpEncoder, EmptyPictureGivesNoBytes) {
    EXPECT_TRUE(encodeBmp24(Image{}).empty());
}

TEST(BmpEncoder, RoundTripThroughTheDecoder) {
    const Image image = patternImage(13, 7);
    const auto decoded = decodePicture(encodeBmp24(image));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, image);
}

}  // namespace
}  // namespace vantrel::picture
