// vantrel-cli assemble's canvas: frames in the middle of a logical screen larger than they are,
// and frames of another size than the first kept, refused or scaled as --frame-sizes says.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "cli/CliHarness.h"

namespace vantrel::clitest {
namespace {

namespace fs = std::filesystem;

// Flat frames in colours the classic palette keeps exactly.
Bytes flat(int width, int height, Rgb colour) {
    return makeBmp24(width, height, [=](int, int) { return colour; });
}

// The two colours differ in every channel, so a lookup at one pixel is enough to tell which input
// a decoded frame came from.
const Rgb kRed{0xF0, 0x20, 0x20};
const Rgb kBlue{0x20, 0x40, 0xE0};

class AssembleCanvasTest : public ::testing::Test {
protected:
    // Returns the path as text so that a test can write a frame and put it straight into the
    // argument list.
    std::string write(const std::string& name, const Bytes& bytes) const {
        writeFile(m_dir / name, bytes);
        return (m_dir / name).string();
    }
    std::string out() const { return (m_dir / "out.gif").string(); }

    // Must stay declared before m_dir: members are initialised in declaration order, and m_dir is
    // read from this one.
    const testfiles::ScratchFolder m_scratch{"vantrel-assemble-canvas"};
    const fs::path m_dir = m_scratch.path();
};

TEST_F(AssembleCanvasTest, ALargerScreenHasEachFrameInItsMiddle) {
    const std::string a = write("a.bmp", flat(20, 10, kRed));
    const std::string b = write("b.bmp", flat(8, 6, kBlue));
    struct Case {
        std::vector<std::string> options;
        int screenWidth, screenHeight;
        // Each frame's place.
        std::vector<std::array<int, 4>> places;
    };
    // An offset is half of what the screen has over the frame, rounded down, and 0 where the frame
    // is larger. On 41 x 10, the 8 x 6 frame lies at (41 - 8) / 2 = 16 and (10 - 6) / 2 = 2. A
    // side without an option is taken from the first frame, 20 x 10.
    const Case cases[] = {
        {{"--width", "40", "--height", "30"}, 40, 30, {{10, 10, 20, 10}, {16, 12, 8, 6}}},
        {{"--width", "41"}, 41, 10, {{10, 0, 20, 10}, {16, 2, 8, 6}}},
        {{"--height", "11"}, 20, 11, {{0, 0, 20, 10}, {6, 2, 8, 6}}},
        // Smaller than a frame: the frame stays where it was, as the composer stores it.
        {{"--width", "10", "--height", "5"}, 10, 5, {{0, 0, 20, 10}, {1, 0, 8, 6}}},
        {{"--width", "40", "--height", "30", "--frame-sizes", "scale"},
         40,
         30,
         {{10, 10, 20, 10}, {10, 10, 20, 10}}},
    };
    for (const Case& c : cases) {
        // Reads two options, so a case with fewer than two would index past the end of its list.
        SCOPED_TRACE(c.options.front() + " " + c.options[1]);
        std::vector<std::string> args{"assemble"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {a, b, "-o", out()});
        const RunResult run = runCli(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const DecodedGif decoded(readFile(out()));
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(decoded->SWidth, c.screenWidth);
        EXPECT_EQ(decoded->SHeight, c.screenHeight);
        ASSERT_EQ(decoded.frameCount(), 2);
        for (int i = 0; i < 2; ++i) {
            const GifImageDesc& place = decoded.image(i).ImageDesc;
            // The parentheses around the array are needed: the preprocessor would otherwise split
            // the macro's argument at the commas inside the braces.
            EXPECT_EQ((std::array<int, 4>{place.Left, place.Top, place.Width, place.Height}), c.places[i])
                << i;
            // The middle is counted from the frame's own corner, (4, 3) for the 8 x 6 frame. In
            // the scaled case the second frame must still be blue, which shows that b was enlarged
            // and a was not stored twice.
            EXPECT_EQ(decoded.colour(i, place.Width / 2, place.Height / 2), i == 0 ? kRed : kBlue) << i;
        }
    }
    // Standard input too, read once.
    const RunResult piped =
        runCli({"assemble", "--width", "40", "-", b, "-o", out()}, StderrTo::File, kCliPath, m_dir / "a.bmp");
    // Here "-" takes the first frame from standard input, which the harness feeds from a.bmp.
    ASSERT_EQ(piped.status, 0) << piped.err;
    const DecodedGif decoded(readFile(out()));
    ASSERT_TRUE(decoded.ok());
    // (40 - 20) / 2 = 10, so the piped frame's width was known by the time it was placed.
    EXPECT_EQ(decoded.image(0).ImageDesc.Left, 10);
}

TEST_F(AssembleCanvasTest, FramesOfAnotherSizeAreKeptRefusedOrScaled) {
    const std::string a = write("a.bmp", flat(20, 10, kRed));
    const std::string b = write("b.bmp", flat(8, 6, kBlue));
    const std::string c = write("c.bmp", flat(20, 10, kBlue));
    // Kept: as the composer stores them, the save command's assembly.
    const RunResult kept = runCli({"assemble", a, b, "-o", out()});
    ASSERT_EQ(kept.status, 0) << kept.err;
    EXPECT_EQ(DecodedGif(readFile(out())).image(1).ImageDesc.Width, 8);
    // Without this removal the file of the run above would still be there, and the check below
    // that a refusal writes nothing would fail.
    fs::remove(out());
    // Refused: nothing written, and why.
    const RunResult refused = runCli({"assemble", "--frame-sizes", "refuse", a, c, b, "-o", out()});
    // The odd frame comes last, after one that fits, so the refusal has to hold back output even
    // when earlier frames were acceptable.
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(b + ": 8 x 6, but the first frame (" + a + ") is 20 x 10; nothing is written"),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(out()));
    // Equal sizes pass although the colours differ; this run also covers the form with an equals
    // sign.
    const RunResult same = runCli({"assemble", "--frame-sizes=refuse", a, c, "-o", out()});
    EXPECT_EQ(same.status, 0) << same.err;
    // Scaled: to the first's size, its colour kept.
    const RunResult scaled = runCli({"assemble", "--frame-sizes", "scale", a, b, "-o", out()});
    ASSERT_EQ(scaled.status, 0) << scaled.err;
    const DecodedGif decoded(readFile(out()));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.image(1).ImageDesc.Width, 20);
    EXPECT_EQ(decoded.image(1).ImageDesc.Height, 10);
    // ASSERT stops at the first wrong pixel, where EXPECT could report up to 200.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(decoded.colour(1, x, y), kBlue) << x << "," << y;
    const RunResult wrong = runCli({"assemble", "--frame-sizes", "stretch", a, b, "-o", out()});
    // Status 2 marks a wrong command line, as against the 1 given above for frames that were
    // refused.
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("--frame-sizes takes keep, refuse or scale, not 'stretch'"), std::string::npos);
}

}  // namespace
}  // namespace vantrel::clitest
