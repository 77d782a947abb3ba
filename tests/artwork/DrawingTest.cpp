// The artwork library: img/ as the build draws it, byte for byte, and the same design drawn
// at the other sizes an avatar may have, in proportion.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "artwork/Artwork.h"
#include "layout/AvatarSize.h"
#include "picture/BmpEncoder.h"
#include "picture/Decode.h"

namespace {

namespace fs = std::filesystem;
using vantrel::Bytes;
using vantrel::picture::Image;
namespace artwork = vantrel::artwork;
namespace panel = vantrel::panel;

Bytes readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

std::uint64_t fnv1a(const Bytes& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3u;
    return hash;
}

// Channel sum of the pixel's difference.
int distance(const std::uint8_t* a, const std::uint8_t* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

}  // namespace

// The files img/ has always held: every avatar made from them keeps its bytes.
TEST(ArtworkDrawing, TheBuildsImgHoldsItsBytesOfEver) {
    struct Golden {
        const char* name;
        std::uint64_t hash;
    };
    // clang-format off
    const Golden golden[] = {
        {"v1", 0xbd511d2f92fcabe7}, {"v2", 0x8b880b48581d988c}, {"v3", 0xa4404db9d17fd446},
        {"v4", 0xd7af5523e096b695}, {"v5", 0xe347aca6595da577}, {"v6", 0x89e8db90fcfb5b40},
        {"v7", 0xff5f0ffb89430b8e}, {"v8", 0xd27d39aee6225c0a}, {"v9", 0xdf545ff95a4d3ba2},
        {"v10", 0xd1e92a5a03fbc9a5}, {"v11", 0xc3b71f02a17659df}, {"v12", 0xce501a761b5d7b5b},
        {"v13", 0xbbe283c11531ece8}, {"v14", 0xc5d60a3445ee91a6}, {"v15", 0xe2fcb5ea505633f2},
        {"v16", 0xa38d68a45081083e}, {"v17", 0x589652410506fac1}, {"v18", 0xc09640231f099f07},
        {"v19", 0xd240447af75521b8}, {"v20", 0xfdaa3ed142722a9e}, {"v21", 0xe489c6c618dbb002},
        {"v22", 0x64df6aa0c4a2f11a}, {"v23", 0x097e199b4e43903c}, {"v24", 0x20272420b3dbf85c},
        {"v25", 0x7309174cb473cdc5}, {"v26", 0xdcc55ec63b4051ae}, {"v27", 0x416ca9e8c010b71c},
        {"v28", 0x4f8810d142522b67}, {"v29", 0xb3b1912a8d34955d}, {"v30", 0x66482d435fe49d78},
        {"u1", 0xa75b2530d5411a42}, {"u2", 0xa75b2530d5411a42}, {"u3", 0xa75b2530d5411a42},
        {"u4", 0xae689ec0c57a58e2}, {"u5", 0xd9cad808533df312}, {"u6", 0x72a4354e68b1b812},
        {"u7", 0x96998ca263c3c2d2}, {"u8", 0x7c7f72e7716c40a2}, {"u9", 0x09066f64f9055252},
        {"u10", 0x4072120766f436b2}, {"u11", 0x784eb160d53fb052}, {"u12", 0xa75b2530d5411a42},
        {"u13", 0xa75b2530d5411a42}, {"u14", 0xa75b2530d5411a42},
    };
    // clang-format on
    for (const Golden& file : golden) {
        const Bytes bytes = readFile(fs::path(VANTREL_OUT_DIR) / "img" / (std::string(file.name) + ".bmp"));
        EXPECT_EQ(fnv1a(bytes), file.hash) << file.name;
    }
    // What the programs draw at run time at the panel's size is what img/ holds.
    const artwork::DrawnArtwork drawn = artwork::drawArtwork(panel::kPanelSize);
    ASSERT_EQ(drawn.frames.size(), 30u);
    ASSERT_EQ(drawn.badges.size(), 14u);
    EXPECT_EQ(fnv1a(vantrel::picture::encodeBmp24(drawn.frames[0])), golden[0].hash);
    EXPECT_EQ(fnv1a(vantrel::picture::encodeBmp24(drawn.frames[29])), golden[29].hash);
    EXPECT_EQ(fnv1a(vantrel::picture::encodeBmp24(drawn.badges[6])), golden[36].hash);
}

TEST(ArtworkDrawing, PlacesAreThePanelsInProportion) {
    struct Case {
        int size;
        panel::SizedPlaces places;
    };
    const Case cases[] = {
        {144, {144, 1, 1, 1, 142, 111, 9, 27, 15}},  {48, {48, 1, 1, 1, 46, 37, 3, 9, 5}},
        {128, {128, 1, 1, 1, 126, 99, 8, 24, 13}},   {200, {200, 1, 1, 1, 198, 154, 13, 38, 21}},
        {256, {256, 2, 2, 2, 252, 197, 16, 48, 27}}, {288, {288, 2, 2, 2, 284, 222, 18, 54, 30}},
        {512, {512, 4, 4, 4, 504, 395, 32, 96, 53}},
    };
    for (const Case& c : cases) EXPECT_EQ(panel::placesAt(c.size), c.places) << c.size;
}

// At twice the panel's size every badge pixel is a block of four, and the frames keep the
// ring's colours, twice as wide, and the empty panel's picture.
TEST(ArtworkDrawing, TwiceThePanelIsThePanelsDesignAtTwiceTheScale) {
    const panel::SizedPlaces places = panel::placesAt(288);
    const artwork::DrawnArtwork large = artwork::drawArtwork(288);
    const artwork::DrawnArtwork classic = artwork::drawArtwork(144);
    for (int badge = 0; badge < 14; ++badge) {
        const Image& big = large.badges[badge];
        const Image& small = classic.badges[badge];
        ASSERT_EQ(big.width(), places.badgeWidth);
        ASSERT_EQ(big.height(), places.badgeHeight);
        for (int y = 0; y < big.height(); ++y)
            for (int x = 0; x < big.width(); ++x)
                ASSERT_EQ(distance(big.pixel(x, y), small.pixel(x / 2, y / 2)), 0)
                    << badge << " " << x << "," << y;
    }
    for (int frame = 0; frame < 30; frame += 7) {
        const Image& big = large.frames[frame];
        const Image& small = classic.frames[frame];
        ASSERT_EQ(big.width(), 288);
        ASSERT_EQ(big.height(), 288);
        // The ring: two pixels deep, each the colour of the panel's ring pixel it stands for
        // but where the lights' heads and tails fall between them.
        long ringDifferent = 0;
        long insideDifference = 0;
        for (int y = 0; y < 288; ++y) {
            for (int x = 0; x < 288; ++x) {
                const bool ring = x < 2 || y < 2 || x >= 286 || y >= 286;
                const int d = distance(big.pixel(x, y), small.pixel(x / 2, y / 2));
                if (ring)
                    ringDifferent += d != 0;
                else
                    insideDifference += d;
            }
        }
        EXPECT_LT(ringDifferent, 2 * 288 * 4 / 20) << "frame " << frame + 1;
        // Inside, the same picture at its finer resolution: a few levels a pixel at most.
        EXPECT_LT(insideDifference / (284 * 284), 4) << "frame " << frame + 1;
    }
}

// The ring's and the badge's colours stay few and on the 16-step grid at every size, so the
// classic palette keeps them over any photo.
TEST(ArtworkDrawing, RingAndBadgeColoursStayOnTheGridAtEverySize) {
    for (const int size : {48, 128, 200, 256, 512}) {
        SCOPED_TRACE(size);
        const panel::SizedPlaces places = panel::placesAt(size);
        std::set<std::uint32_t> colours;
        auto collect = [&](const std::uint8_t* p) {
            EXPECT_EQ(p[0] % 16 + p[1] % 16 + p[2] % 16, 0);
            colours.insert(p[0] | (p[1] << 8) | (p[2] << 16));
        };
        for (const int frame : {1, 13, 30}) {
            const Image image = artwork::drawBackgroundFrame(frame, size).toImage();
            ASSERT_EQ(image.width(), size);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    if (std::min(std::min(x, y), std::min(size - 1 - x, size - 1 - y)) < places.ringWidth)
                        collect(image.pixel(x, y));
        }
        for (const int badge : {1, 6, 14}) {
            const Image image = artwork::drawBadge(badge, places.badgeWidth, places.badgeHeight).toImage();
            ASSERT_EQ(image.width(), places.badgeWidth);
            ASSERT_EQ(image.height(), places.badgeHeight);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) collect(image.pixel(x, y));
        }
        EXPECT_LE(colours.size(), 32u);
    }
}
