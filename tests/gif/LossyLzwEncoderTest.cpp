// Lossy LZW: at level 0 the exact encoder's bytes; at every level a stream giflib decodes
// to indices whose colours lie within the level's bound of the exact ones (what the
// transparent index lets through counted as its colour), and that the encoder reports as
// chosen; fewer bytes as the level rises on pictures with noise.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "GifTestSupport.h"
#include "gif/LossyLzwEncoder.h"
#include "gif/LzwEncoder.h"

namespace vantrel::gif {
namespace {

using giftest::bytesOf;

// A palette of 256 colours along a ramp with a little hue, so that neighbours are near.
std::array<PaletteColour, 256> rampPalette() {
    std::array<PaletteColour, 256> colours{};
    for (int i = 0; i < 256; ++i)
        colours[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i / 2),
                      static_cast<std::uint8_t>((i * 7) % 256)};
    return colours;
}

struct Picture {
    std::string name;
    int width;
    int height;
    std::function<std::uint8_t(int x, int y, std::mt19937& random)> index;
    int codeSize = 8;
    bool transparent = false;  // index 0 lets a colour beneath through
    bool interlaced = false;
};

std::vector<Picture> pictures() {
    return {
        {"noisy gradient", 160, 120,
         [](int x, int, std::mt19937& r) { return std::uint8_t(std::min(255, x + int(r() % 9))); }},
        {"flat with grain", 150, 100, [](int, int, std::mt19937& r) { return std::uint8_t(100 + r() % 5); }},
        {"noise", 90, 90, [](int, int, std::mt19937& r) { return std::uint8_t(r()); }},
        {"interlaced noisy gradient", 97, 61,
         [](int x, int y, std::mt19937& r) { return std::uint8_t((x + y + int(r() % 6)) % 256); }, 8, false, true},
        {"difference over a picture", 144, 144,
         [](int x, int y, std::mt19937& r) {
             return x == 0 || y == 0 || x == 143 || y == 143 ? std::uint8_t(1 + r() % 15) : std::uint8_t(0);
         },
         4, true},
        {"one pixel", 1, 1, [](int, int, std::mt19937&) { return std::uint8_t(3); }, 2},
    };
}

TEST(LossyLzwEncoder, LevelZeroIsTheExactEncodersBytesAndEveryLevelDecodesWithinItsBound) {
    const std::array<PaletteColour, 256> palette = rampPalette();
    for (const Picture& picture : pictures()) {
        std::mt19937 random(7);
        std::vector<std::uint8_t> indices(static_cast<std::size_t>(picture.width) * picture.height);
        std::vector<std::uint8_t> behind;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                indices[static_cast<std::size_t>(y) * picture.width + x] = picture.index(x, y, random);
        if (picture.transparent) {
            behind.resize(indices.size());
            for (std::size_t i = 0; i < behind.size(); ++i) behind[i] = static_cast<std::uint8_t>((i * 13 / 144) % 256);
        }
        LossyImage image;
        image.indices = indices;
        image.width = picture.width;
        image.height = picture.height;
        image.interlaced = picture.interlaced;
        image.colours = palette;
        image.codeSize = picture.codeSize;
        image.transparentIndex = picture.transparent ? 0 : -1;
        image.behind = behind;
        const auto shown = [&](std::uint8_t index, std::size_t at) {
            return palette[picture.transparent && index == 0 ? behind[at] : index];
        };

        std::size_t previous = 0;
        for (const int level : {0, 5, 20, 60, 120, 200}) {
            SCOPED_TRACE(picture.name + ", level " + std::to_string(level));
            MemorySink sink;
            std::vector<std::uint8_t> chosen;
            ASSERT_TRUE(writeLossyImageData(image, level, sink, &chosen));
            if (level == 0 && !picture.interlaced) {
                MemorySink exact;
                ASSERT_TRUE(writeImageData(indices, exact, picture.codeSize));
                EXPECT_EQ(sink.bytes(), exact.bytes());
            }
            EXPECT_EQ(sink.bytes().front(), picture.codeSize);
            const std::vector<std::uint8_t> decoded =
                giftest::decodedImageData(sink.bytes(), picture.width, picture.height, picture.interlaced);
            ASSERT_EQ(decoded, chosen);
            double worst = 0;
            for (std::size_t at = 0; at < indices.size(); ++at)
                worst = std::max(worst, perceivedDistance(shown(decoded[at], at), shown(indices[at], at)));
            EXPECT_LE(worst, lossyBound(level) + 1e-3);
            if (level == 0) {
                EXPECT_EQ(worst, 0);
            }
            // Loss is to buy bytes: never many more than at the level below.
            if (previous != 0) {
                EXPECT_LE(sink.bytes().size(), previous + previous / 50 + 8);
            }
            previous = sink.bytes().size();
        }
    }
}

}  // namespace
}  // namespace vantrel::gif
