// vantrel-cli make with many pictures (--output-dir, --from-list, -j), and the conventions
// every subcommand keeps: "-" for standard input, no GIF bytes onto a terminal, never an
// output over its input, one line for a program without its artwork, a frames folder made
// before anything is written.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "avatar/FrameExpectations.h"
#include "cli/CliHarness.h"
#include "picture/BmpEncoder.h"
#include "picture/decoders/GifWriter.h"
#include "picture/decoders/JpegWriter.h"
#include "picture/decoders/PngWriter.h"

namespace vantrel::clitest {
namespace {

namespace fs = std::filesystem;
namespace pt = picture::testing;

const fs::path kArtwork = fs::path(VANTREL_OUT_DIR) / "img";

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::is_directory(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The frame files in `folder` (beside them the lock file the window's save shares).
std::size_t frameFiles(const fs::path& folder) {
    const std::vector<std::string> names = filesIn(folder);
    return static_cast<std::size_t>(
        std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.ends_with(".bmp"); }));
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class BatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Good pictures of several formats and sizes, a file that is no picture, and a
        // second picture named "a" in another folder.
        pt::JpegOptions jpeg;
        jpeg.width = 640;
        jpeg.height = 480;
        writeFile(m_dir / "a.jpg", pt::writeJpeg(jpeg));
        pt::PngOptions png;
        png.width = 37;
        png.height = 210;
        writeFile(m_dir / "b.png", pt::writePng(png));
        writeFile(m_dir / "c.gif", pt::writeGif({}));
        writeFile(m_dir / "d.bmp", picture::encodeBmp24(avatartest::markedPicture(90, 170)));
        writeFile(m_dir / "notes.jpg", Bytes(300, 'x'));
        fs::create_directory(m_dir / "other");
        writeFile(m_dir / "other/a.png", pt::writePng({}));
    }

    std::string path(std::string_view name) const { return (m_dir / name).string(); }

    // What a single make writes for `picture` with `options`.
    Bytes single(const std::string& picture, std::vector<std::string> options = {}) const {
        options.insert(options.begin(), "make");
        options.insert(options.end(), {picture, "-o", "-"});
        const RunResult run = runCli(options);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }

    // Every GIF in `folder` against a single make of the picture of its name.
    void expectLikeSingleMakes(const fs::path& folder, const std::map<std::string, std::string>& pictures,
                               const std::vector<std::string>& options = {}) const {
        std::vector<std::string> expected;
        for (const auto& [name, picture] : pictures) expected.push_back(name + ".gif");
        EXPECT_EQ(filesIn(folder), expected);
        for (const auto& [name, picture] : pictures) {
            const Bytes gif = readFile(folder / (name + ".gif"));
            EXPECT_TRUE(gif == single(path(picture), options)) << name;
            const DecodedGif decoded(gif);
            ASSERT_TRUE(decoded.ok()) << name;
            EXPECT_EQ(decoded.frameCount(), 30) << name;
            EXPECT_EQ(decoded->SWidth, 144) << name;
        }
    }

    const testfiles::ScratchFolder m_scratch{"vantrel-batch"};
    const fs::path m_dir = m_scratch.path();
    const std::map<std::string, std::string> m_good{
        {"a", "a.jpg"}, {"b", "b.png"}, {"c", "c.gif"}, {"d", "d.bmp"}};
};

TEST_F(BatchTest, EachGifIsWhatASingleMakeWritesAndFailuresAreReportedAndSkipped) {
    struct Case {
        std::string what;
        std::vector<std::string> pictures;
        std::vector<std::string> options;
        int status;
        std::vector<std::string> messages;  // in this order on standard error
    };
    const Case cases[] = {
        {"good pictures, one at a time", {"a.jpg", "b.png", "c.gif", "d.bmp"}, {"-j", "1"}, 0, {}},
        {"good pictures, interlaced, many at a time",
         {"a.jpg", "b.png", "c.gif", "d.bmp"},
         {"--interlace", "-j", "8"},
         0,
         {}},
        {"an unreadable picture and a name met twice",
         {"a.jpg", "notes.jpg", "b.png", "other/a.png", "c.gif", "other/..", "d.bmp"},
         {"-j", "3"},
         1,
         {path("notes.jpg") + ": not a picture that can be read",
          path("other/a.png") + ": a.gif is made from an earlier picture of this run; this one is skipped",
          path("other/..") + ": no file name to name its GIF after", "4 of 7 avatars made, 3 not made"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path out = m_dir / ("out-" + std::to_string(&c - cases));
        std::vector<std::string> args{"make"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        for (const std::string& picture : c.pictures) args.push_back(path(picture));
        args.insert(args.end(), {"--output-dir", out.string()});
        const RunResult run = runCli(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        std::size_t at = 0;
        for (const std::string& message : c.messages) {
            at = run.err.find(message, at);
            EXPECT_NE(at, std::string::npos) << message << "\n" << run.err;
        }
        if (c.messages.empty()) {
            EXPECT_EQ(run.err, "");
        }
        std::vector<std::string> options;
        if (c.options.front() == "--interlace") options.push_back("--interlace");
        expectLikeSingleMakes(out, m_good, options);
    }
}

TEST_F(BatchTest, MakesOptionsApplyToEachPicture) {
    // Every option of make is the batch's: a square of each picture, as single makes crop it.
    const RunResult cropped = runCli({"make", "--fit", "crop", path("a.jpg"), path("b.png"), path("c.gif"),
                                      path("d.bmp"), "--output-dir", path("crop")});
    EXPECT_EQ(cropped.status, 0) << cropped.err;
    expectLikeSingleMakes(m_dir / "crop", m_good, {"--fit", "crop"});

    // A square that is outside some of the pictures skips those (a usage error for one).
    const RunResult square = runCli({"make", "--crop", "0,0,50", path("a.jpg"), path("b.png"), path("d.bmp"),
                                     "--output-dir", path("square")});
    EXPECT_EQ(square.status, 1);
    EXPECT_NE(square.err.find(path("b.png") + ": the square 0,0,50"), std::string::npos) << square.err;
    expectLikeSingleMakes(m_dir / "square", {{"a", "a.jpg"}, {"d", "d.bmp"}}, {"--crop", "0,0,50"});
    EXPECT_EQ(runCli({"make", "--crop", "0,0,50", path("b.png"), "-o", path("one.gif")}).status, 2);
}

TEST_F(BatchTest, TheListIsReadFromAFileOrStandardInput) {
    writeFile(m_dir / "list.txt", [&] {
        const std::string text = path("b.png") + "\n\n" + path("c.gif") + "\n" + path("d.bmp");
        return Bytes(text.begin(), text.end());
    }());
    const RunResult fromStdin =
        runCli({"make", path("a.jpg"), "--from-list", "-", "--output-dir", path("one")}, StderrTo::File,
               kCliPath, m_dir / "list.txt");
    EXPECT_EQ(fromStdin.status, 0) << fromStdin.err;
    expectLikeSingleMakes(m_dir / "one", m_good);

    const RunResult fromFile = runCli({"make", "--from-list", path("list.txt"), "--frames-dir",
                                       path("frames"), "--output-dir", path("two")});
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    expectLikeSingleMakes(m_dir / "two", {{"b", "b.png"}, {"c", "c.gif"}, {"d", "d.bmp"}});
    // The frames of each picture in a folder of its name.
    EXPECT_EQ(filesIn(m_dir / "frames"), (std::vector<std::string>{"b", "c", "d"}));
    EXPECT_EQ(frameFiles(m_dir / "frames/d"), 30u);

    const RunResult missing =
        runCli({"make", "--from-list", path("gone.txt"), "--output-dir", path("three")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find(path("gone.txt") + ": No such file"), std::string::npos) << missing.err;
    EXPECT_FALSE(fs::exists(m_dir / "three"));
}

TEST_F(BatchTest, AnOutputFolderThatCannotBeWrittenStopsTheRunBeforeAnyPicture) {
    const RunResult run = runCli({"make", path("a.jpg"), path("b.png"), "--output-dir", path("d.bmp/out")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(count(run.err, "\n"), 1u) << run.err;
    EXPECT_NE(run.err.find(path("d.bmp/out") + ": cannot write the GIFs there"), std::string::npos)
        << run.err;
}

TEST_F(BatchTest, UsageErrors) {
    const std::string out = path("out");
    const std::vector<std::string> cases[] = {
        {"make", path("a.jpg"), path("b.png"), "-o", path("x.gif")},
        {"make", path("a.jpg"), "--output-dir", out, "-o", path("x.gif")},
        {"make", "--from-list", "-", "-o", path("x.gif")},
        {"make", path("a.jpg"), "-j", "0", "--output-dir", out},
        {"make", path("a.jpg"), "-j", "many", "--output-dir", out},
        {"make", "-", "--output-dir", out},
        {"make", "--output-dir", out},
    };
    for (const auto& args : cases) {
        const RunResult run = runCli(args);
        EXPECT_EQ(run.status, 2) << args.back() << run.err;
        EXPECT_NE(run.err.find("Try 'vantrel-cli make --help'"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(out));
        EXPECT_FALSE(fs::exists(path("x.gif")));
    }
}

TEST_F(BatchTest, TheHelpDescribesTheBatch) {
    const RunResult run = runCli({"make", "--help"});
    EXPECT_EQ(run.status, 0);
    const std::string text(run.out.begin(), run.out.end());
    for (const char* part : {"--output-dir DIR", "--from-list FILE", "-j, --jobs N", "DIR/NAME.gif"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

TEST_F(BatchTest, ProgressLineOnATerminal) {
    if (!terminalsAvailable()) GTEST_SKIP() << "no pseudo-terminal on this machine";
    const RunResult run =
        runCli({"make", path("a.jpg"), path("b.png"), "--output-dir", path("out")}, StderrTo::Terminal);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("2/2 done, "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(":00 left"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("2 avatars written to " + path("out")), std::string::npos) << run.err;
}

// A portable folder of our own: the program beside a copy of the artwork, less `removed`
// (everything when empty).
fs::path copiedProgram(const fs::path& dir, const std::vector<std::string>& removed) {
    const fs::path program = dir / "program";
    fs::create_directories(program);
    fs::copy_file(kCliPath, program / "vantrel-cli");
    if (!removed.empty()) {
        fs::copy(kArtwork, program / "img");
        for (const std::string& name : removed) fs::remove(program / "img" / name);
    }
    return program / "vantrel-cli";
}

TEST_F(BatchTest, TheArtworkIsReadAndReportedOncePerRun) {
    const fs::path program = copiedProgram(m_dir, {"v5.bmp"});
    const RunResult run =
        runCli({"make", path("a.jpg"), path("b.png"), path("d.bmp"), "--output-dir", path("out")},
               StderrTo::File, program);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(count(run.err, "v5.bmp: "), 1u) << run.err;
    EXPECT_EQ(filesIn(m_dir / "out"), (std::vector<std::string>{"a.gif", "b.gif", "d.gif"}));
}

class ConventionsTest : public BatchTest {};

TEST_F(ConventionsTest, DashReadsThePictureFromStandardInput) {
    const RunResult make = runCli({"make", "-", "-o", "-"}, StderrTo::File, kCliPath, m_dir / "d.bmp");
    EXPECT_EQ(make.status, 0) << make.err;
    EXPECT_TRUE(make.out == single(path("d.bmp")));

    const RunResult assemble =
        runCli({"assemble", path("c.gif"), "-", "-o", "-"}, StderrTo::File, kCliPath, m_dir / "d.bmp");
    EXPECT_EQ(assemble.status, 0) << assemble.err;
    const RunResult files = runCli({"assemble", path("c.gif"), path("d.bmp"), "-o", "-"});
    EXPECT_TRUE(assemble.out == files.out);

    const RunResult twice = runCli({"assemble", "-", "-", "-o", "-"});
    EXPECT_EQ(twice.status, 2);
}

TEST_F(ConventionsTest, NoGifBytesOntoATerminal) {
    if (!terminalsAvailable()) GTEST_SKIP() << "no pseudo-terminal on this machine";
    for (const char* command : {"make", "assemble"}) {
        const RunResult run = runCli({command, path("d.bmp"), "-o", "-"}, StderrTo::File, kCliPath,
                                     "/dev/null", StdoutTo::Terminal);
        EXPECT_EQ(run.status, 2) << command;
        EXPECT_TRUE(run.out.empty()) << command;
        EXPECT_NE(run.err.find("standard output is a terminal"), std::string::npos) << run.err;
    }
}

TEST_F(ConventionsTest, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
    fs::create_symlink(m_dir / "d.bmp", m_dir / "link.gif");
    fs::create_hard_link(m_dir / "d.bmp", m_dir / "hard.gif");
    const Bytes before = readFile(m_dir / "d.bmp");
    const std::vector<std::string> cases[] = {
        {"make", path("d.bmp"), "-o", path("d.bmp")},
        {"make", path("d.bmp"), "-o", path("link.gif")},
        {"make", path("d.bmp"), "-o", path("hard.gif")},
        {"assemble", path("c.gif"), path("d.bmp"), "-o", path("link.gif")},
    };
    for (const auto& args : cases) {
        const RunResult run = runCli(args);
        EXPECT_EQ(run.status, 2) << args.back();
        EXPECT_NE(run.err.find("is the input " + path("d.bmp")), std::string::npos) << run.err;
        EXPECT_TRUE(readFile(m_dir / "d.bmp") == before);
    }
    // In a batch the picture is skipped: c.gif would be made into the folder it is in.
    const Bytes gif = readFile(m_dir / "c.gif");
    const RunResult batch = runCli({"make", path("c.gif"), path("a.jpg"), "--output-dir", m_dir.string()});
    EXPECT_EQ(batch.status, 1);
    EXPECT_NE(batch.err.find("the output " + path("c.gif") + " is the input " + path("c.gif")),
              std::string::npos)
        << batch.err;
    EXPECT_TRUE(readFile(m_dir / "c.gif") == gif);
    EXPECT_TRUE(fs::exists(m_dir / "a.gif"));
}

TEST_F(ConventionsTest, AProgramWithoutItsArtworkSaysSoOnOneLineAndWritesNothing) {
    const fs::path program = copiedProgram(m_dir, {});
    for (const auto& args : {std::vector<std::string>{"make", path("d.bmp"), "-o", path("out.gif")},
                             std::vector<std::string>{"make", path("d.bmp"), "--output-dir", path("out")}}) {
        const RunResult run = runCli(args, StderrTo::File, program);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "vantrel-cli: " + (m_dir / "program/img").string() +
                               ": the artwork is missing (No such file or directory); no avatar is made\n");
        EXPECT_FALSE(fs::exists(path("out.gif")));
        EXPECT_FALSE(fs::exists(path("out")));
    }
}

TEST_F(ConventionsTest, TheFramesFolderIsMadeOrTheRunFailsBeforeWritingAnything) {
    const RunResult made =
        runCli({"make", "--frames-dir", path("new/frames"), path("d.bmp"), "-o", path("out.gif")});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(frameFiles(m_dir / "new/frames"), 30u);
    EXPECT_TRUE(readFile(m_dir / "out.gif") == single(path("d.bmp")));

    const RunResult refused =
        runCli({"make", "--frames-dir", path("d.bmp/frames"), path("d.bmp"), "-o", path("never.gif")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(path("d.bmp/frames") + ": cannot make the frames folder"), std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(path("never.gif")));
}

}  // namespace
}  // namespace vantrel::clitest
