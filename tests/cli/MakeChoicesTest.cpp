// vantrel-cli make's choices of the avatar itself: --size, --delay, --badge and --artwork, each
// on a table of values, its edges refused as usage errors; the classic choices give the
// classic bytes, and every other avatar is decoded (giflib) and its ring, picture and badge
// checked in their places.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "artwork/Artwork.h"
#include "avatar/BadgeChoice.h"
#include "avatar/FrameExpectations.h"
#include "cli/CliHarness.h"
#include "layout/AvatarSize.h"
#include "picture/BmpEncoder.h"

namespace vantrel::clitest {
namespace {

namespace fs = std::filesystem;

std::uint64_t fnv1a(const Bytes& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3u;
    return hash;
}

// Four flat quarters in colours on the composer's 16-step grid, so that the classic palette
// keeps them exactly: each shows where the picture's place is and that it is the picture,
// scaled from its file for the avatar's size.
const Rgb kQuarters[4] = {{0xF0, 0x20, 0x20}, {0x20, 0xC0, 0x40}, {0x20, 0x40, 0xE0}, {0xF0, 0xF0, 0x30}};

picture::Image quarters(int width, int height) {
    return giftest::makeImage(width, height, [&](int x, int y) {
        return kQuarters[(x >= width / 2 ? 1 : 0) + (y >= height / 2 ? 2 : 0)];
    });
}

Rgb rgbOf(const picture::Image& image, int x, int y) {
    return giftest::pixelOf(image, x, y);
}

class MakeChoicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(m_dir / "quarters.bmp", picture::encodeBmp24(quarters(300, 200)));
        writeFile(m_dir / "marked.bmp", picture::encodeBmp24(avatartest::markedPicture(90, 170)));
    }
    std::string path(std::string_view name) const { return (m_dir / name).string(); }
    RunResult make(std::vector<std::string> options, std::string_view picture = "quarters.bmp") const {
        std::vector<std::string> args{"make"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(path(picture));
        args.push_back("-o");
        args.push_back("-");
        return runCli(args);
    }

    // The avatar of `size` with `badge` and `delay`, checked frame by frame against the
    // artwork drawn at that size: the ring, the picture's quarters, the badge.
    void expectAvatar(const Bytes& gif, int size, avatar::BadgeChoice badge, int delay, int frames = 30,
                      const std::vector<picture::Image>* ownFrames = nullptr,
                      const std::vector<picture::Image>* ownBadges = nullptr) const {
        const DecodedGif decoded(gif);
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(decoded->SWidth, size);
        EXPECT_EQ(decoded->SHeight, size);
        ASSERT_EQ(decoded.frameCount(), frames);
        const panel::SizedPlaces places = panel::placesAt(size);
        const artwork::DrawnArtwork drawn = artwork::drawArtwork(size);
        const std::vector<picture::Image>& backgrounds = ownFrames ? *ownFrames : drawn.frames;
        const std::vector<picture::Image>& badges = ownBadges ? *ownBadges : drawn.badges;
        for (int i = 0; i < frames; ++i) {
            SCOPED_TRACE("frame " + std::to_string(i + 1));
            EXPECT_EQ(decoded.control(i).DelayTime, i + 1 < frames ? delay : 0);
            ASSERT_EQ(decoded.image(i).ImageDesc.Width, size);
            // The ring: the background frame's own pixels, all round.
            const picture::Image& background = backgrounds[static_cast<std::size_t>(i)];
            for (int at = 0; at < size; ++at) {
                for (int depth = 0; depth < places.ringWidth; ++depth) {
                    for (const auto [x, y] : {std::pair{at, depth}, std::pair{at, size - 1 - depth},
                                              std::pair{depth, at}, std::pair{size - 1 - depth, at}})
                        ASSERT_EQ(decoded.colour(i, x, y), rgbOf(background, x, y)) << x << "," << y;
                }
            }
            // The picture: its four quarters in the avatar's place, the ring just outside.
            const int left = places.avatarLeft;
            const int inner = places.avatarSize;
            for (int q = 0; q < 4; ++q) {
                const int x = left + inner / 4 + (q % 2) * inner / 2;
                const int y = left + inner * 3 / 4 - (q / 2 == 0 ? inner / 2 : 0);
                EXPECT_EQ(decoded.colour(i, x, y), kQuarters[q]) << "quarter " << q;
            }
            for (const auto [x, y] :
                 {std::pair{left, left + inner - 1}, std::pair{left + inner - 1, left + inner - 1}})
                EXPECT_EQ(decoded.colour(i, x, y), kQuarters[x == left ? 2 : 3]) << "the place's corner";
            // The badge: the badge of the frame, pixel for pixel, or the picture where none.
            const int shown = avatar::badgeOnFrame(badge, i + 1, static_cast<int>(badges.size()));
            for (int y = 0; y < places.badgeHeight; ++y) {
                for (int x = 0; x < places.badgeWidth; ++x) {
                    const Rgb at = decoded.colour(i, places.badgeLeft + x, places.badgeTop + y);
                    if (shown == 0)
                        ASSERT_EQ(at, kQuarters[1]) << "no badge: the picture at " << x << "," << y;
                    else
                        ASSERT_EQ(at, rgbOf(badges[static_cast<std::size_t>(shown - 1)], x, y))
                            << "badge " << shown << " at " << x << "," << y;
                }
            }
        }
    }

    const testfiles::ScratchFolder m_scratch{"vantrel-make-choices"};
    const fs::path m_dir = m_scratch.path();
};

// The classic choices, given or not, make the classic avatar's bytes, those of every earlier
// build (a hash taken before the choices existed).
TEST_F(MakeChoicesTest, TheClassicChoicesMakeTheClassicBytes) {
    const RunResult plain = make({}, "marked.bmp");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(fnv1a(plain.out), 0x231126226556024cu);
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--size", "144", "--delay", "10", "--badge", "cycle"},
          std::vector<std::string>{"--size=144"}, std::vector<std::string>{"--badge", "cycle"},
          std::vector<std::string>{"--artwork", (fs::path(VANTREL_OUT_DIR) / "img").string()}}) {
        const RunResult chosen = make(options, "marked.bmp");
        ASSERT_EQ(chosen.status, 0) << chosen.err;
        EXPECT_TRUE(chosen.out == plain.out) << options.front();
    }
    expectAvatar(make({}).out, 144, {}, 10);
}

TEST_F(MakeChoicesTest, EverySizeHasItsRingPictureAndBadgeInProportion) {
    for (const int size : {48, 128, 200, 256, 512}) {
        SCOPED_TRACE(size);
        const RunResult run = make({"--size", std::to_string(size)});
        ASSERT_EQ(run.status, 0) << run.err;
        expectAvatar(run.out, size, {}, 10);
    }
}

TEST_F(MakeChoicesTest, DelayAndBadgeAreThoseChosen) {
    struct Case {
        std::vector<std::string> options;
        int size;
        avatar::BadgeChoice badge;
        int delay;
    };
    const Case cases[] = {
        {{"--delay", "2"}, 144, {}, 2},
        {{"--delay", "100", "--size", "200"}, 200, {}, 100},
        {{"--badge", "none"}, 144, {avatar::BadgeChoice::Mode::None, 1}, 10},
        {{"--badge", "5", "--delay", "20"}, 144, {avatar::BadgeChoice::Mode::One, 5}, 20},
        {{"--badge=14", "--size", "256"}, 256, {avatar::BadgeChoice::Mode::One, 14}, 10},
        {{"--badge", "1", "--size", "48", "--delay", "5"}, 48, {avatar::BadgeChoice::Mode::One, 1}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.front() + " " + c.options[1]);
        const RunResult run = make(c.options);
        ASSERT_EQ(run.status, 0) << run.err;
        expectAvatar(run.out, c.size, c.badge, c.delay);
    }
}

TEST_F(MakeChoicesTest, EdgesAndMisfitsAreUsageErrors) {
    // An artwork folder of frames of another size than the one asked for.
    const fs::path small = m_dir / "small";
    fs::create_directory(small);
    writeFile(small / "v1.bmp", picture::encodeBmp24(artwork::drawBackgroundFrame(1, 64).toImage()));
    const struct {
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        {{"--size", "47"}, "--size: 47 is out of range (48..512)"},
        {{"--size", "513"}, "--size: 513 is out of range (48..512)"},
        {{"--size", "0"}, "out of range"},
        {{"--size", "144px"}, "--size: '144px' is not a whole number"},
        {{"--size="}, "is not a whole number"},
        {{"--delay", "1"}, "--delay: 1 is out of range (2..100)"},
        {{"--delay", "101"}, "--delay: 101 is out of range (2..100)"},
        {{"--delay", "-5"}, "not a whole number"},
        {{"--badge", "0"}, "--badge takes cycle, none or a badge's number, not '0'"},
        {{"--badge", "15"}, "--badge 15: the artwork has 14 badges"},
        {{"--badge", "all"}, "not 'all'"},
        {{"--badge", "05"}, "not '05'"},
        {{"--artwork="}, "the artwork folder name is empty"},
        {{"--artwork", small.string(), "--size", "144"}, "--size 144 does not fit the artwork in"},
        {{"--artwork", small.string(), "--badge", "1"}, "--badge 1: the artwork has 0 badges"},
        {{"--size"}, "--size: '"},  // the picture taken for its value, and named so
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"make"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {path("quarters.bmp"), "-o", path("out.gif")});
        const RunResult run = runCli(args);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(path("out.gif"))) << c.message;
    }
}

// A folder of the user's: its frames are the animation's, however many, at their size, its
// badges in turn; a folder that cannot serve is refused, each reason said, before anything
// is written.
TEST_F(MakeChoicesTest, AnArtworkFolderGivesItsFramesAndItsFaults) {
    const fs::path own = m_dir / "own";
    fs::create_directory(own);
    std::vector<picture::Image> frames;
    std::vector<picture::Image> badges;
    for (int i = 1; i <= 3; ++i) {
        frames.push_back(artwork::drawBackgroundFrame(i * 9, 64).toImage());
        writeFile(own / ("v" + std::to_string(i) + ".bmp"), picture::encodeBmp24(frames.back()));
    }
    const panel::SizedPlaces places = panel::placesAt(64);
    for (int j = 1; j <= 2; ++j) {
        badges.push_back(artwork::drawBadge(j * 5, places.badgeWidth, places.badgeHeight).toImage());
        writeFile(own / ("u" + std::to_string(j) + ".bmp"), picture::encodeBmp24(badges.back()));
    }
    writeFile(own / "notes.txt", Bytes(10, 'x'));  // neither a frame nor a badge: not looked at
    const RunResult run = make({"--artwork", own.string(), "--delay", "30"});
    ASSERT_EQ(run.status, 0) << run.err;
    expectAvatar(run.out, 64, {}, 30, 3, &frames, &badges);
    const RunResult none = make({"--artwork", own.string(), "--badge", "none"});
    ASSERT_EQ(none.status, 0) << none.err;
    expectAvatar(none.out, 64, {avatar::BadgeChoice::Mode::None, 1}, 10, 3, &frames, &badges);

    struct Fault {
        const char* name;
        std::vector<std::pair<std::string, Bytes>> files;  // written into a copy of `own`
        std::vector<std::string> removed;
        std::string message;  // "FILE: TEXT" after the folder's path
    };
    const Bytes wide = picture::encodeBmp24(quarters(64, 60));
    const Bytes larger = picture::encodeBmp24(artwork::drawBackgroundFrame(1, 80).toImage());
    const Bytes tiny = picture::encodeBmp24(quarters(40, 40));
    const Fault faults[] = {
        {"no first frame", {}, {"v1.bmp"}, "v1.bmp: missing: the background frames begin with it"},
        {"a gap", {{"v5.bmp", larger}}, {}, "v5.bmp: v4.bmp is missing before it"},
        {"a badge after a gap", {{"u4.bmp", wide}}, {}, "u4.bmp: u3.bmp is missing before it"},
        {"not square", {{"v2.bmp", wide}}, {}, "v2.bmp: 64 x 60, not square"},
        {"another size", {{"v3.bmp", larger}}, {}, "v3.bmp: 80 x 80, but v1.bmp is 64 x 64"},
        {"too small",
         {{"v1.bmp", tiny}, {"v2.bmp", tiny}, {"v3.bmp", tiny}},
         {},
         "v1.bmp: 40 x 40: the background frames are 48 to 512"},
        {"no picture", {{"u2.bmp", Bytes(100, 'x')}}, {}, "u2.bmp: not a picture that can be read"},
        {"empty", {{"v2.bmp", Bytes{}}}, {}, "v2.bmp: "},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        const fs::path copy = m_dir / "copy";
        fs::remove_all(copy);
        fs::copy(own, copy);
        for (const auto& [name, bytes] : fault.files) writeFile(copy / name, bytes);
        for (const std::string& name : fault.removed) fs::remove(copy / name);
        const RunResult refused =
            runCli({"make", "--artwork", copy.string(), path("quarters.bmp"), "-o", path("out.gif")});
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find(copy.string() + "/" + fault.message), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find(copy.string() + ": the artwork folder cannot be used"), std::string::npos)
            << refused.err;
        EXPECT_FALSE(fs::exists(path("out.gif")));
    }
    const RunResult missing =
        runCli({"make", "--artwork", path("nowhere"), path("quarters.bmp"), "-o", path("out.gif")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find(path("nowhere") + ": cannot read the artwork folder: No such file"),
              std::string::npos)
        << missing.err;
    // A batch checks it before it makes its output folder.
    const RunResult batch =
        runCli({"make", "--artwork", path("nowhere"), path("quarters.bmp"), "--output-dir", path("avatars")});
    EXPECT_EQ(batch.status, 1);
    EXPECT_FALSE(fs::exists(path("avatars")));
}

}  // namespace
}  // namespace vantrel::clitest
