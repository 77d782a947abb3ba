// vantrel-cli make, run as a child process: the window's thirty frames and animation from
// the artwork beside the program, without a window.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "avatar/FrameExpectations.h"
#include "cli/CliHarness.h"
#include "picture/BmpEncoder.h"

namespace vantrel::clitest {
namespace {

namespace fs = std::filesystem;
using avatartest::composedFrame;
using avatartest::readPicture;

// Checks make from the command line to the bytes on disk: which files appear, the GIF's frames,
// delays and loop as giflib reads them, and the frame pictures against the artwork. The fixture
// writes one portrait avatar, and expectFrames recomposes the thirty frames from whichever artwork
// folder it is given. That folder is a parameter so that a run with pictures missing can be
// compared with the same incomplete set. Failures are told apart by exit status, a part of
// standard error and whether the animation exists.
const fs::path kArtwork = fs::path(VANTREL_OUT_DIR) / "img";

// The badge number starts again after 14, so frames 3 and 17 share u3.bmp: (17 - 1) % 14 + 1 = 3.
// An empty result is handed on to composedFrame, which the test with removed artwork depends on.
std::optional<picture::Image> artwork(const fs::path& folder, int frame, char kind) {
    const int number = kind == 'v' ? frame : (frame - 1) % 14 + 1;
    return readPicture(folder / (std::string(1, kind) + std::to_string(number) + ".bmp"));
}

class MakeTest : public ::testing::Test {
protected:
    void SetUp() override { writeFile(m_dir / "avatar.bmp", picture::encodeBmp24(m_avatar)); }

    std::string path(std::string_view name) const { return (m_dir / name).string(); }
    // Frames DIR/1.bmp ... DIR/30.bmp against the artwork in `artworkFolder`.
    void expectFrames(const fs::path& frames, const fs::path& artworkFolder) const {
        for (int i = 1; i <= 30; ++i) {
            const fs::path file = frames / (std::to_string(i) + ".bmp");
            ASSERT_TRUE(fs::exists(file)) << file;
            // A 24-bit BMP of 144 x 144 is 54 bytes of headers and 144 * 144 * 3 = 62,208 bytes of
            // pixels. A row of 432 bytes is a multiple of four and needs no padding.
            EXPECT_EQ(fs::file_size(file), 62'262u) << file;
            const std::optional<picture::Image> frame = readPicture(file);
            ASSERT_TRUE(frame) << file;
            EXPECT_TRUE(*frame == composedFrame(artwork(artworkFolder, i, 'v'), m_avatar,
                                                artwork(artworkFolder, i, 'u')))
                << "frame " << i;
        }
    }

    // Declared before m_dir, which takes its path from it.
    const testfiles::ScratchFolder m_scratch{"vantrel-make"};
    const fs::path m_dir = m_scratch.path();
    const picture::Image m_avatar = avatartest::markedPicture(90, 170);
};

TEST_F(MakeTest, WritesTheLoopingAvatarAndNothingElseUnlessAskedForTheFrames) {
    const RunResult plain = runCli({"make", path("avatar.bmp"), "-o", path("out.gif")});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err, "");  // no progress line without a terminal
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(m_dir)) files.push_back(entry.path().filename().string());
    // A directory iterator gives names in no fixed order, so they are sorted before the
    // comparison.
    std::sort(files.begin(), files.end());
    // The whole folder is compared, so a frame picture or a temporary file left behind fails too.
    EXPECT_EQ(files, (std::vector<std::string>{"avatar.bmp", "out.gif"}));

    const Bytes gif = readFile(m_dir / "out.gif");
    const DecodedGif decoded(gif);
    ASSERT_TRUE(decoded.ok());
    ASSERT_EQ(decoded.frameCount(), 30);
    EXPECT_EQ(decoded->SWidth, 144);
    EXPECT_EQ(decoded->SHeight, 144);
    // A loop count of 0 means that the animation repeats without end.
    EXPECT_EQ(decoded.loopCount(), 0);
    for (int i = 0; i < 30; ++i) {
        // Delays are in hundredths of a second: 0.1 s for the first 29 frames and 0 for the last.
        EXPECT_EQ(decoded.control(i).DelayTime, i < 29 ? 10 : 0) << i;
        EXPECT_FALSE(decoded->SavedImages[i].ImageDesc.Interlace);
    }

    fs::create_directory(m_dir / "frames");
    const RunResult withFrames =
        runCli({"make", "--frames-dir", path("frames"), path("avatar.bmp"), "-o", "-"});
    ASSERT_EQ(withFrames.status, 0) << withFrames.err;
    // Asking for the frames, or writing to standard output instead of a file, must not change a
    // byte of the animation.
    EXPECT_TRUE(withFrames.out == gif);
    expectFrames(m_dir / "frames", kArtwork);

    const RunResult interlaced = runCli({"make", "--interlace", path("avatar.bmp"), "-o", "-"});
    ASSERT_EQ(interlaced.status, 0) << interlaced.err;
    const DecodedGif read(interlaced.out);
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read.frameCount(), 30);
    EXPECT_TRUE(read->SavedImages[0].ImageDesc.Interlace);
}

TEST_F(MakeTest, BadInputIsAClearErrorAndWritesNoAnimation) {
    // 200 letters x begin with no picture signature, so the file opens but is refused by its
    // content.
    writeFile(m_dir / "notes.txt", Bytes(200, 'x'));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;  // a part of standard error
    };
    const std::string out = path("out.gif");
    // Status 1 stands for a file that could not be read or written, status 2 for a command line
    // that is wrong in itself.
    const Case cases[] = {
        {{"make", path("notes.txt"), "-o", out}, 1, "vantrel-cli: " + path("notes.txt") + ": not a picture"},
        {{"make", path("gone.jpg"), "-o", out}, 1, "vantrel-cli: " + path("gone.jpg") + ": No such file"},
        {{"make", path("avatar.bmp"), "-o", path("no/such/folder.gif")},
         1,
         path("no/such/folder.gif") + ": "},
        {{"make", "-o", out}, 2, "no avatar picture given"},
        {{"make", path("avatar.bmp"), path("avatar.bmp"), "-o", out}, 2, "one avatar picture at a time"},
        {{"make", path("avatar.bmp")}, 2, "no output given"},
        {{"make", "--speed", "5", path("avatar.bmp"), "-o", out}, 2, "unknown option '--speed'"},
        // A value left out is named as such, not taken for a picture missing.
        {{"make", "-j", path("avatar.bmp"), "--output-dir", path("x")},
         2,
         "--jobs: '" + path("avatar.bmp") + "' is not a whole number"},
        {{"make", path("avatar.bmp"), "-o", "--quiet"}, 2, "option '-o' needs a value"},
        {{"make", path("avatar.bmp"), "--output", "-q"}, 2, "option '--output' needs a value"},
        {{"make", "--lossy", "-j", "2", path("avatar.bmp"), "-o", out}, 2, "option '--lossy' needs a value"},
    };
    for (const Case& c : cases) {
        const RunResult run = runCli(c.args);
        EXPECT_EQ(run.status, c.status) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The cases share one output name, so a GIF written by any of them would be noticed here.
        // It also means that the file found after the frames run below comes from that run.
        EXPECT_FALSE(fs::exists(out)) << c.message;
    }

    // Frames that cannot be written are reported; the animation is written all the same.
    // (A frames folder that is missing is made now, so the first frame's name is taken by
    // a folder to make its write fail.)
    fs::create_directories(m_dir / "missing/1.bmp");
    const RunResult run = runCli({"make", "--frames-dir", path("missing"), path("avatar.bmp"), "-o", out});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(path("missing/1.bmp") + ": "), std::string::npos) << run.err;
    // The failure of frame 1 brings no message about frame 2.
    EXPECT_EQ(run.err.find("2.bmp"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(out));
}

TEST_F(MakeTest, MissingArtworkIsReportedAndLeftOutAsTheWindowLeavesItOut) {
    // A portable folder of our own: the program beside a copy of the artwork without
    // background frame 5 and badge 3 (frames 3 and 17).
    const fs::path program = m_dir / "program";
    fs::create_directories(program);
    // The program looks for img beside itself, so running this copy points it at the reduced
    // artwork and leaves the build's own folder untouched. copy_file takes the permissions along,
    // which keeps the copy executable.
    fs::copy_file(kCliPath, program / "vantrel-cli");
    fs::copy(kArtwork, program / "img");
    fs::remove(program / "img/v5.bmp");
    fs::remove(program / "img/u3.bmp");
    fs::create_directory(m_dir / "frames");

    const RunResult run =
        runCli({"make", "--frames-dir", path("frames"), path("avatar.bmp"), "-o", path("out.gif")},
               StderrTo::File, program / "vantrel-cli");
    // Missing artwork turns the status to 1, yet the animation and the frames are still written.
    EXPECT_EQ(run.status, 1);
    const std::string v5 = "vantrel-cli: " + (program / "img/v5.bmp").string() + ": ";
    const std::string u3 = "vantrel-cli: " + (program / "img/u3.bmp").string() + ": ";
    EXPECT_NE(run.err.find(v5), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(u3), std::string::npos) << run.err;
    // The first and the last place of the message are the same, so it occurs exactly once although
    // two frames use the badge.
    EXPECT_EQ(run.err.find(u3), run.err.rfind(u3)) << "a badge is reported once";
    ASSERT_TRUE(fs::exists(m_dir / "out.gif"));
    // The expected frames are read from the reduced folder, so they lack the same two pictures.
    expectFrames(m_dir / "frames", program / "img");
}

}  // namespace
}  // namespace vantrel::clitest
