// vantrel-cli make with many pictures (--output-dir, --from-list, -j), and the conventions
// every subcommand keeps: "-" for standard input, no GIF bytes onto a terminal, never an
// output over its input, one line for a program without its artwork, a frames folder made
// before anything is written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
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

// Runs the command-line program as a child process and checks its exit status, its messages and
// each file it leaves, for batches and for rules that single runs share. The fixture writes a few
// good pictures, one unreadable file and one clashing name into a scratch folder of its own, and a
// single make of the same picture serves as the reference for the bytes of a batch's GIF. Refusals
// are tested together with their side effects: inputs unchanged, no output begun and no temporary
// file left. Some tests copy the program beside incomplete artwork, run it under a file size limit
// or give it a terminal, which needs support from the machine.
const fs::path kArtwork = fs::path(VANTREL_OUT_DIR) / "img";

// Returns the names of files and folders alike, sorted because a directory is iterated in no
// defined order. A folder that is missing gives the same empty list as one that is empty, so tests
// that care about the difference ask fs::exists as well.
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
    // Only names ending in ".bmp" count, so other files in the folder do not disturb the number.
    // The cast is there because std::count_if returns a signed type and the tests compare with
    // unsigned numbers.
    const std::vector<std::string> names = filesIn(folder);
    return static_cast<std::size_t>(
        std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.ends_with(".bmp"); }));
}

// The search goes on one character after each match, so overlapping matches count: "aa" is found
// twice in "aaa". The tests use it for line ends and a file name, which cannot overlap themselves.
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class BatchTest : public ::testing::Test {
protected:
    // The sizes matter to later tests: b.png is only 37 wide, too narrow for a square of 50, while
    // a.jpg and d.bmp can hold one. The stem "a" occurs twice, as a.jpg and other/a.png, so a
    // batch with both has two pictures for a.gif.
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
        // "make" goes in front of the options and the picture behind them, with the GIF sent to
        // standard output, so that the reference run leaves no file in the folders under test.
        options.insert(options.begin(), "make");
        options.insert(options.end(), {picture, "-o", "-"});
        const RunResult run = runCli(options);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }

    // Every GIF in `folder` against a single make of the picture of its name.
    void expectLikeSingleMakes(const fs::path& folder, const std::map<std::string, std::string>& pictures,
                               const std::vector<std::string>& options = {}) const {
        // Relies on the map's order being the sorted order of the file names, which holds for
        // plain names such as a, b, c. It would not for "a" and "a-b": the map puts "a" first, but
        // "a-b.gif" sorts before "a.gif" because '-' comes before '.'.
        std::vector<std::string> expected;
        for (const auto& [name, picture] : pictures) expected.push_back(name + ".gif");
        EXPECT_EQ(filesIn(folder), expected);
        for (const auto& [name, picture] : pictures) {
            const Bytes gif = readFile(folder / (name + ".gif"));
            EXPECT_TRUE(gif == single(path(picture), options)) << name;
            const DecodedGif decoded(gif);
            // An ASSERT, since the fields read next need a decoded GIF. It leaves only this
            // helper, and the test that called it goes on.
            ASSERT_TRUE(decoded.ok()) << name;
            EXPECT_EQ(decoded.frameCount(), 30) << name;
            // The width and the 30 frames are expected whatever the size of the source, so options
            // that change either cannot be tested through this helper.
            EXPECT_EQ(decoded->SWidth, 144) << name;
        }
    }

    // The scratch folder comes before m_dir, which takes its path from it when the members are
    // initialised in order.
    const testfiles::ScratchFolder m_scratch{"vantrel-batch"};
    const fs::path m_dir = m_scratch.path();
    // Maps the NAME of a GIF, without its extension, to the picture it must be made from.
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
    // In the last case seven pictures are given and four are made: notes.jpg cannot be read,
    // other/a.png would be a second a.gif, and other/.. has no file name. The messages are
    // expected in the order of the arguments even with three jobs at work.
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
        // The position in the array gives each case a folder of its own, out-0, out-1 and so on,
        // so the listings do not mix.
        const fs::path out = m_dir / ("out-" + std::to_string(&c - cases));
        std::vector<std::string> args{"make"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        for (const std::string& picture : c.pictures) args.push_back(path(picture));
        args.insert(args.end(), {"--output-dir", out.string()});
        const RunResult run = runCli(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        // Each search starts where the last message was found, which enforces their order. Once
        // one is missing, at is npos and the searches after it fail too.
        std::size_t at = 0;
        for (const std::string& message : c.messages) {
            at = run.err.find(message, at);
            EXPECT_NE(at, std::string::npos) << message << "\n" << run.err;
        }
        if (c.messages.empty()) {
            EXPECT_EQ(run.err, "");
        }
        std::vector<std::string> options;
        // Only the option that changes the bytes is handed to the single makes; the number of jobs
        // must make no difference to a GIF. It is looked for at the front only, so a case has to
        // list it first.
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
    // The square 0,0,50 does not fit into b.png, which is 37 wide. In a batch this costs that one
    // picture and gives status 1; the single make below ends with status 2.
    EXPECT_EQ(square.status, 1);
    EXPECT_NE(square.err.find(path("b.png") + ": the square 0,0,50"), std::string::npos) << square.err;
    expectLikeSingleMakes(m_dir / "square", {{"a", "a.jpg"}, {"d", "d.bmp"}}, {"--crop", "0,0,50"});
    EXPECT_EQ(runCli({"make", "--crop", "0,0,50", path("b.png"), "-o", path("one.gif")}).status, 2);
}

TEST_F(BatchTest, TheListIsReadFromAFileOrStandardInput) {
    // The list has an empty line in the middle and no line end after its last name: the first must
    // not count as a picture and the second must not lose d.bmp.
    writeFile(m_dir / "list.txt", [&] {
        const std::string text = path("b.png") + "\n\n" + path("c.gif") + "\n" + path("d.bmp");
        return Bytes(text.begin(), text.end());
    }());
    const RunResult fromStdin =
        runCli({"make", path("a.jpg"), "--from-list", "-", "--output-dir", path("one")}, StderrTo::File,
               kCliPath, m_dir / "list.txt");
    // The picture given as an argument and the three from the list form one batch, so all four
    // good pictures are expected.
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
    // A list that cannot be opened is a failure at run time, status 1, not a usage error. It comes
    // to light before the output folder is made.
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find(path("gone.txt") + ": No such file"), std::string::npos) << missing.err;
    EXPECT_FALSE(fs::exists(m_dir / "three"));
}

TEST_F(BatchTest, AnOutputFolderThatCannotBeWrittenStopsTheRunBeforeAnyPicture) {
    // d.bmp is a file, so no folder can be made under it, whoever runs the test; a folder closed
    // by its permissions would still let root in.
    const RunResult run = runCli({"make", path("a.jpg"), path("b.png"), "--output-dir", path("d.bmp/out")});
    EXPECT_EQ(run.status, 1);
    // One line in all: neither a message for each picture nor a closing count follows.
    EXPECT_EQ(count(run.err, "\n"), 1u) << run.err;
    EXPECT_NE(run.err.find(path("d.bmp/out") + ": cannot write the GIFs there"), std::string::npos)
        << run.err;
}

TEST_F(BatchTest, UsageErrors) {
    const std::string out = path("out");
    // Each command breaks one rule: several pictures or a list with -o, both kinds of output at
    // once, a job count that is zero or no number, standard input as a picture of a batch, no
    // picture at all, and two lists.
    const std::vector<std::string> cases[] = {
        {"make", path("a.jpg"), path("b.png"), "-o", path("x.gif")},
        {"make", path("a.jpg"), "--output-dir", out, "-o", path("x.gif")},
        {"make", "--from-list", "-", "-o", path("x.gif")},
        {"make", path("a.jpg"), "-j", "0", "--output-dir", out},
        {"make", path("a.jpg"), "-j", "many", "--output-dir", out},
        {"make", "-", "--output-dir", out},
        {"make", "--output-dir", out},
        {"make", "--from-list", path("a.jpg"), "-0", path("a.jpg"), "--output-dir", out},
    };
    for (const auto& args : cases) {
        const RunResult run = runCli(args);
        EXPECT_EQ(run.status, 2) << args.back() << run.err;
        EXPECT_NE(run.err.find("Try 'vantrel-cli make --help'"), std::string::npos) << run.err;
        // A usage error must be found before anything is created, so neither the output folder nor
        // the single GIF may exist.
        EXPECT_FALSE(fs::exists(out));
        EXPECT_FALSE(fs::exists(path("x.gif")));
    }
    // The range a refusal names is the range taken.
    for (const char* jobs : {"0", "1025"}) {
        // 0 and 1025 are the nearest values outside the two ends of 1..1024.
        const RunResult run = runCli({"make", path("a.jpg"), "-j", jobs, "--output-dir", out});
        EXPECT_NE(run.err.find(std::string("--jobs: ") + jobs + " is out of range (1..1024)"),
                  std::string::npos)
            << run.err;
    }
}

TEST_F(BatchTest, TheHelpDescribesTheBatch) {
    const RunResult run = runCli({"make", "--help"});
    EXPECT_EQ(run.status, 0);
    // The help is expected on standard output, which the harness returns as bytes; they are turned
    // into a string to be searched.
    const std::string text(run.out.begin(), run.out.end());
    for (const char* part :
         {"--output-dir DIR", "--from-list FILE", "-0, --from-list0 FILE", "-j, --jobs N", "DIR/NAME.gif"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

TEST_F(BatchTest, ProgressLineOnATerminal) {
    if (!terminalsAvailable()) GTEST_SKIP() << "no pseudo-terminal on this machine";
    const RunResult run =
        runCli({"make", path("a.jpg"), path("b.png"), "--output-dir", path("out")}, StderrTo::Terminal);
    EXPECT_EQ(run.status, 0);
    // The terminal's text holds the progress line as well as the summary, so the test looks for
    // pieces of it instead of comparing the whole.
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
    // With nothing to remove, the img folder is not created at all, which is the case of a program
    // without artwork. To get a complete copy a caller would have to name a file that does not
    // exist, as fs::remove accepts that.
    if (!removed.empty()) {
        // Copies only the files directly in the artwork folder: without the recursive option
        // fs::copy leaves out sub-folders.
        fs::copy(kArtwork, program / "img");
        for (const std::string& name : removed) fs::remove(program / "img" / name);
    }
    return program / "vantrel-cli";
}

TEST_F(BatchTest, TheArtworkIsReadAndReportedOncePerRun) {
    // One missing artwork file does not stop the batch: all three GIFs are made and the status is
    // 1. The message about the file must come once, not once for each picture.
    const fs::path program = copiedProgram(m_dir, {"v5.bmp"});
    const RunResult run =
        runCli({"make", path("a.jpg"), path("b.png"), path("d.bmp"), "--output-dir", path("out")},
               StderrTo::File, program);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(count(run.err, "v5.bmp: "), 1u) << run.err;
    EXPECT_EQ(filesIn(m_dir / "out"), (std::vector<std::string>{"a.gif", "b.gif", "d.gif"}));
}

// The regular files under `folder`, links not followed, with their bytes.
std::map<fs::path, Bytes> regularFiles(const fs::path& folder) {
    // The check for links is needed besides the one for regular files, because is_regular_file
    // follows a link to its target. Pipes are left out too, which matters because reading one
    // could block the test.
    std::map<fs::path, Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && !entry.is_symlink()) files[entry.path()] = readFile(entry.path());
    return files;
}

std::size_t temporaryFiles(const fs::path& folder) {
    // Looks at names only, in all sub-folders, and takes the prefix ".vantrel-" as the mark of a
    // temporary file of the program.
    std::size_t n = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        n += entry.path().filename().string().starts_with(".vantrel-") ? 1 : 0;
    return n;
}

// Goes by the length of the view, not by a closing NUL, so lists with NUL bytes inside are written
// whole.
Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Every case starts from a folder with in/a.png, in/b.jpg and an empty out/; "@/" in its
// arguments, list and messages stands for that folder.
struct RunCase {
    // One run and what it must leave behind. The setup may be null; descriptors it puts into held
    // stay open until the program has ended. An empty list means that no list file is written, and
    // an empty set of messages means that standard error must be empty.
    std::string what;
    std::function<void(const fs::path& dir, std::vector<int>& held)>
        setup;  // more files; descriptors to close after
    std::vector<std::string> args;
    std::string list;  // written to @/list when not empty
    int status;
    std::vector<std::string> messages;        // in this order on standard error
    std::map<std::string, std::string> made;  // GIF under the output folder -> the picture it is
};

std::string placed(std::string text, const fs::path& dir) {
    // The search resumes behind the inserted folder, so the inserted text is not searched again,
    // and a folder whose own path held "@/" could not cause an endless loop. For the folder /t,
    // "@/in" becomes "/t/in" and the search goes on at position 3.
    const std::string folder = dir.string() + "/";
    for (std::size_t at = text.find("@/"); at != std::string::npos; at = text.find("@/", at + folder.size()))
        text.replace(at, 2, folder);
    return text;
}

TEST_F(BatchTest, NoFileOfTheRunIsWrittenOverAndTheProgramsOwnNamesAreReplaced) {
    // Returns a setup that makes the link when the case is run. A relative target is resolved from
    // the folder of the link: "../in/a.png" at out/b.gif leads to in/a.png.
    const auto link = [](const char* target, const char* name) {
        return [=](const fs::path& dir, std::vector<int>&) { fs::create_symlink(target, dir / name); };
    };
    // A pipe is a trap for a program that opens the output by name: without a reader the open for
    // writing would wait, and with one the GIF would go into the pipe instead of a file.
    const auto fifo = [](bool read) {
        return [=](const fs::path& dir, std::vector<int>& held) {
            ::mkfifo((dir / "out/a.gif").c_str(), 0600);
            // O_NONBLOCK lets the test open the reading end at once; without it the open would
            // wait for a writer.
            if (read) held.push_back(::open((dir / "out/a.gif").c_str(), O_RDONLY | O_NONBLOCK));
        };
    };
    // With the escape character put before it in the list, the line is 5001 bytes long. The
    // message shows its first 40 bytes: the escape written out as \x1b and then 39 times 'x'.
    const std::string longLine(5000, 'x');
    // The status is 1 as soon as one picture of a case is not made, even when the others are, and
    // 0 only when all are. Outputs that are also inputs of the run are refused, while other things
    // found at a GIF's name are replaced.
    const RunCase cases[] = {
        {"a picture's GIF would be another picture of the run",
         [](const fs::path& dir, std::vector<int>&) { fs::copy_file(dir / "in/b.jpg", dir / "in/a.gif"); },
         {"@/in/a.png", "@/in/a.gif", "--output-dir", "@/in"},
         "",
         1,
         {"@/in/a.png: the output @/in/a.gif is the input @/in/a.gif; refusing to write over it",
          "@/in/a.gif: the output @/in/a.gif is the input @/in/a.gif", "0 of 2 avatars made"},
         {}},
        {"the same, the picture later in the list",
         [](const fs::path& dir, std::vector<int>&) { fs::copy_file(dir / "in/b.jpg", dir / "in/a.gif"); },
         {"--from-list", "@/list", "--output-dir", "@/in", "-j", "1"},
         "@/in/a.png\n@/in/b.jpg\n@/in/a.gif\n",
         1,
         {"@/in/a.png: the output @/in/a.gif is the input @/in/a.gif", "@/in/a.gif: the output @/in/a.gif"},
         {{"b.gif", "in/b.jpg"}}},
        {"a link at NAME.gif to a picture of the run",
         link("../in/a.png", "out/b.gif"),
         {"@/in/a.png", "@/in/b.jpg", "--output-dir", "@/out"},
         "",
         1,
         {"@/in/b.jpg: the output @/out/b.gif is the input @/in/a.png"},
         {{"a.gif", "in/a.png"}}},
        {"a hard link at NAME.gif to a picture of the run",
         [](const fs::path& dir, std::vector<int>&) {
             // A hard link has a path of its own and is no symbolic link, so comparing paths, even
             // resolved ones, would not show that both names are one file.
             fs::create_hard_link(dir / "in/a.png", dir / "out/b.gif");
         },
         {"@/in/a.png", "@/in/b.jpg", "--output-dir", "@/out"},
         "",
         1,
         {"@/in/b.jpg: the output @/out/b.gif is the input @/in/a.png"},
         {{"a.gif", "in/a.png"}}},
        {"a frame file would be a picture of the run",
         [](const fs::path& dir, std::vector<int>&) {
             // The frames of a.png go to fr/a, where 5.bmp is both a frame's name and a picture of
             // this run. The clash costs a.png its GIF as well, so only 5.gif is made. The copied
             // file is a JPEG in spite of its name.
             fs::create_directories(dir / "fr/a");
             fs::copy_file(dir / "in/b.jpg", dir / "fr/a/5.bmp");
         },
         {"@/fr/a/5.bmp", "@/in/a.png", "--frames-dir", "@/fr", "--output-dir", "@/out"},
         "",
         1,
         {"@/in/a.png: the output @/fr/a/5.bmp is the input @/fr/a/5.bmp"},
         {{"5.gif", "fr/a/5.bmp"}}},
        {"the list itself is a GIF's name",
         [](const fs::path& dir, std::vector<int>&) {
             // The picture is called list.png so that its GIF would be out/list.gif, the very file
             // the names are read from. The setup writes that list itself, because the list field
             // of a case goes to "@/list".
             fs::copy_file(dir / "in/a.png", dir / "in/list.png");
             writeFile(dir / "out/list.gif", bytesOf((dir / "in/list.png").string() + "\n"));
         },
         {"--from-list", "@/out/list.gif", "--output-dir", "@/out"},
         "",
         1,
         {"@/in/list.png: the output @/out/list.gif is the input @/out/list.gif"},
         {}},
        {"a link at NAME.gif to a file outside the run is replaced",
         link("../keep.txt", "out/a.gif"),
         {"@/in/a.png", "--output-dir", "@/out"},
         "",
         0,
         {},
         {{"a.gif", "in/a.png"}}},
        {"a pipe at NAME.gif held open by a reader is replaced, not waited on",
         fifo(true),
         {"@/in/a.png", "--output-dir", "@/out"},
         "",
         0,
         {},
         {{"a.gif", "in/a.png"}}},
        {"a pipe at NAME.gif that nobody reads is replaced",
         fifo(false),
         {"@/in/a.png", "--output-dir", "@/out"},
         "",
         0,
         {},
         {{"a.gif", "in/a.png"}}},
        {"stems . and .. name no GIF and no frames folder",
         [](const fs::path& dir, std::vector<int>&) {
             // The stem of "...png" is ".." and that of "..jpg" is ".". As folder names under fr/x
             // they would send the frames to fr and to fr/x itself, outside a folder of their own.
             fs::copy_file(dir / "in/a.png", dir / "in/...png");
             fs::copy_file(dir / "in/b.jpg", dir / "in/..jpg");
             fs::create_directories(dir / "fr/x");
         },
         {"@/in/...png", "@/in/..jpg", "@/in/b.jpg", "--frames-dir", "@/fr/x", "--output-dir", "@/out"},
         "",
         1,
         {"@/in/...png: the file name without its extension is '..', which names a folder; skipped",
          "@/in/..jpg: the file name without its extension is '.', which names a folder; skipped",
          "1 of 3 avatars made"},
         {{"b.gif", "in/b.jpg"}}},
        {"a line with a NUL byte names nothing",
         nullptr,
         {"--from-list", "@/list", "--output-dir", "@/out"},
         std::string("@/in/a.png\0@/in/b.jpg\n", 22),
         1,
         {"@/list: line 1 holds a NUL byte, which no file name has", "0 of 1 avatars made"},
         {}},
        {"a line longer than a path is shown by its beginning",
         nullptr,
         {"--from-list", "@/list", "--output-dir", "@/out"},
         "\x1b" + longLine + "\n@/in/a.png\n",
         1,
         {"@/list: line 1 is 5001 bytes long, more than a path may be (4095); it begins '\\x1b" +
              longLine.substr(0, 39) + "...'; skipped",
          "1 of 2 avatars made"},
         {{"a.gif", "in/a.png"}}},
        {"-0: names ended by NUL bytes, a newline in one",
         [](const fs::path& dir, std::vector<int>&) {
             // The length given for this list is 30: 10 bytes for the first name, 17 for the
             // second and three NUL bytes. The last NUL ends an empty name, which is passed over
             // without a message, so the status stays 0.
             fs::copy_file(dir / "in/b.jpg", dir / "in/new\nline.jpg");
         },
         {"-0", "@/list", "--output-dir", "@/out"},
         std::string("@/in/a.png\0@/in/new\nline.jpg\0\0", 30),
         0,
         {},
         {{"a.gif", "in/a.png"}, {"new\nline.gif", "in/new\nline.jpg"}}},
        {"Windows line ends",
         nullptr,
         {"--from-list", "@/list", "--output-dir", "@/out"},
         "@/in/a.png\r\n@/in/b.jpg\r\n",
         0,
         {},
         {{"a.gif", "in/a.png"}, {"b.gif", "in/b.jpg"}}},
        {"a damaged picture does not take its NAME from a good one",
         [](const fs::path& dir, std::vector<int>&) {
             // Both pictures would become b.gif and the unreadable one comes first. The name must
             // not be taken by it, or the good picture would be skipped as a duplicate; three jobs
             // let both be worked on at once.
             fs::create_directories(dir / "old");
             writeFile(dir / "old/b.jpg", Bytes(300, 'x'));
         },
         {"@/old/b.jpg", "@/in/b.jpg", "@/in/a.png", "-j", "3", "--output-dir", "@/out"},
         "",
         1,
         {"@/old/b.jpg: not a picture that can be read", "2 of 3 avatars made, 1 not made"},
         {{"a.gif", "in/a.png"}, {"b.gif", "in/b.jpg"}}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = m_dir / ("case-" + std::to_string(&c - cases));
        fs::create_directories(dir / "in");
        fs::create_directories(dir / "out");
        // The names are crossed over: in/a.png is a copy of b.png and in/b.jpg a copy of a.jpg, so
        // their contents still fit their extensions.
        fs::copy_file(path("b.png"), dir / "in/a.png");
        fs::copy_file(path("a.jpg"), dir / "in/b.jpg");
        // The target of the link in one of the cases. It is in the snapshot, so writing through
        // the link instead of replacing it would show.
        writeFile(dir / "keep.txt", bytesOf("a file of the user's"));
        std::vector<int> held;
        if (c.setup) c.setup(dir, held);
        if (!c.list.empty()) writeFile(dir / "list", bytesOf(placed(c.list, dir)));
        // Taken after the setup and the list, so that their files are guarded too, and before the
        // run.
        const std::map<fs::path, Bytes> before = regularFiles(dir);

        std::vector<std::string> args{"make"};
        for (const std::string& arg : c.args) args.push_back(placed(arg, dir));
        const RunResult run = runCli(args);
        // Closed only now, so that the pipe has its reader during the whole run.
        for (const int fd : held) ::close(fd);

        EXPECT_EQ(run.status, c.status) << run.err;
        std::size_t at = 0;
        for (const std::string& message : c.messages) {
            at = run.err.find(placed(message, dir), at);
            EXPECT_NE(at, std::string::npos) << placed(message, dir) << "\n" << run.err;
        }
        if (c.messages.empty()) {
            EXPECT_EQ(run.err, "");
        }
        // Nothing that was there is changed, but for the GIFs made.
        const fs::path out = placed(*(std::find(args.begin(), args.end(), "--output-dir") + 1), dir);
        for (const auto& [file, bytes] : before) {
            // Leaves out only files directly in the output folder that the case expects to be
            // made; those are compared with a single make below. A GIF that was refused is not
            // among them and must keep its old bytes.
            if (!(file.parent_path() == out && c.made.contains(file.filename().string()))) {
                EXPECT_TRUE(readFile(file) == bytes) << file;
            }
        }
        for (const auto& [gif, picture] : c.made) {
            // symlink_status does not follow links, so this holds only if the link or pipe itself
            // has given way to a regular file.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out / gif))) << gif;
            EXPECT_TRUE(readFile(out / gif) == single((dir / picture).string())) << gif;
        }
        std::size_t newGifs = 0;
        // Counts files that were not there before and those the case expects, whether new or
        // replaced. When the output folder is also the input folder, the pictures in it were there
        // before and do not count; any unexpected file makes the number too large.
        for (const auto& [file, bytes] : regularFiles(out))
            newGifs += !before.contains(file) || c.made.contains(file.filename().string()) ? 1 : 0;
        EXPECT_EQ(newGifs, c.made.size());
        EXPECT_EQ(temporaryFiles(dir), 0u);
    }
}

TEST_F(BatchTest, ALongLineIsNeitherKeptInMemoryNorPrintedWhole) {
    // 64 MiB without a line end, then a picture: the run costs what a short list costs.
    std::string list(std::size_t{64} << 20, 'x');
    list += "\n" + path("d.bmp") + "\n";
    writeFile(m_dir / "long.txt", bytesOf(list));
    // The same shape as the long list, one line that leads to no picture and then d.bmp, so the
    // two runs differ in the length of that line.
    writeFile(m_dir / "short.txt", bytesOf("x\n" + path("d.bmp") + "\n"));
    // One job in both runs keeps the number of pictures in memory the same, so that the peaks can
    // be compared.
    const RunResult reference =
        runCli({"make", "-j", "1", "--from-list", path("short.txt"), "--output-dir", path("one")});
    const RunResult run =
        runCli({"make", "-j", "1", "--from-list", path("long.txt"), "--output-dir", path("two")});
    EXPECT_EQ(run.status, 1);
    EXPECT_LT(run.err.size(), 400u) << run.err.substr(0, 400);
    // 64 shifted left by 20 is 67108864: the program must count the whole line although it does
    // not keep it.
    EXPECT_NE(run.err.find("line 1 is 67108864 bytes long"), std::string::npos) << run.err.substr(0, 400);
    EXPECT_TRUE(fs::exists(m_dir / "two/d.gif"));
    // The allowance is 32 MiB in KiB, half the length of the line, so a run that held all of it
    // would go over.
    EXPECT_LT(run.peakKiB, reference.peakKiB + 32 * 1024) << "short list: " << reference.peakKiB << " KiB";
}

// Shares the pictures and helpers of the batch tests but appears under a suite name of its own.
class ConventionsTest : public BatchTest {};

TEST_F(ConventionsTest, DashReadsThePictureFromStandardInput) {
    // The last argument names the file that becomes the child's standard input, so the program
    // gets the bytes without a file name.
    const RunResult make = runCli({"make", "-", "-o", "-"}, StderrTo::File, kCliPath, m_dir / "d.bmp");
    EXPECT_EQ(make.status, 0) << make.err;
    EXPECT_TRUE(make.out == single(path("d.bmp")));

    const RunResult assemble =
        runCli({"assemble", path("c.gif"), "-", "-o", "-"}, StderrTo::File, kCliPath, m_dir / "d.bmp");
    EXPECT_EQ(assemble.status, 0) << assemble.err;
    const RunResult files = runCli({"assemble", path("c.gif"), path("d.bmp"), "-o", "-"});
    EXPECT_TRUE(assemble.out == files.out);

    // Standard input can be read only once, so naming it twice is a usage error.
    const RunResult twice = runCli({"assemble", "-", "-", "-o", "-"});
    EXPECT_EQ(twice.status, 2);
}

TEST_F(ConventionsTest, NoGifBytesOntoATerminal) {
    if (!terminalsAvailable()) GTEST_SKIP() << "no pseudo-terminal on this machine";
    for (const char* command : {"make", "assemble"}) {
        const RunResult run = runCli({command, path("d.bmp"), "-o", "-"}, StderrTo::File, kCliPath,
                                     "/dev/null", StdoutTo::Terminal);
        // Refused as a usage error, with an empty standard output: the check must come before the
        // first byte of the GIF.
        EXPECT_EQ(run.status, 2) << command;
        EXPECT_TRUE(run.out.empty()) << command;
        EXPECT_NE(run.err.find("standard output is a terminal"), std::string::npos) << run.err;
    }
}

TEST_F(ConventionsTest, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
    // Two more names for d.bmp, one symbolic and one hard link. Writing to either would destroy
    // the picture, so the program has to compare the files and not their names.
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
        // The message names the picture as it was given, even when the output went by the name of
        // a link.
        EXPECT_NE(run.err.find("is the input " + path("d.bmp")), std::string::npos) << run.err;
        EXPECT_TRUE(readFile(m_dir / "d.bmp") == before);
    }
    // In a batch the picture is skipped: c.gif would be made into the folder it is in.
    const Bytes gif = readFile(m_dir / "c.gif");
    // The output folder is the folder of the pictures. c.gif would become itself and is skipped,
    // while a.jpg gives a.gif, a name not yet in use there.
    const RunResult batch = runCli({"make", path("c.gif"), path("a.jpg"), "--output-dir", m_dir.string()});
    EXPECT_EQ(batch.status, 1);
    EXPECT_NE(batch.err.find("the output " + path("c.gif") + " is the input " + path("c.gif")),
              std::string::npos)
        << batch.err;
    EXPECT_TRUE(readFile(m_dir / "c.gif") == gif);
    EXPECT_TRUE(fs::exists(m_dir / "a.gif"));
}

TEST_F(ConventionsTest, AFileSizeLimitIsAReportedFailureThatLeavesNothingBehind) {
    // Under `ulimit -f` (util-linux's prlimit sets it for the child alone) a write past the
    // limit fails with EFBIG: the program says so, removes its temporary file and goes on,
    // where it used to be ended by SIGXFSZ without a word.
    const std::vector<std::string> cases[] = {
        {"make", path("d.bmp"), "-o", path("out.gif")},
        {"make", path("d.bmp"), "-o", "-"},
        {"make", path("a.jpg"), path("d.bmp"), "--output-dir", path("out")},
    };
    // Matched to the commands above by position, so both arrays must be kept in the same order and
    // length.
    const std::vector<std::string> messages[] = {
        {path("out.gif") + ": File too large"},
        {"standard output: File too large"},
        {path("out/a.gif") + ": File too large", path("out/d.gif") + ": File too large",
         "0 of 2 avatars made"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The harness starts prlimit in place of the program, so the program's path becomes an
        // argument behind the limit. 20000 bytes must stay below the size of each GIF made here,
        // or the writes would succeed.
        std::vector<std::string> args{"--fsize=20000", kCliPath.string()};
        args.insert(args.end(), cases[i].begin(), cases[i].end());
        const RunResult run = runCli(args, StderrTo::File, "/usr/bin/prlimit");
        EXPECT_EQ(run.status, 1) << run.err;
        for (const std::string& message : messages[i])
            EXPECT_NE(run.err.find(message), std::string::npos) << message << "\n" << run.err;
        EXPECT_FALSE(fs::exists(path("out.gif")));
        // Holds for an empty folder and for one that was not made, so it serves the two single
        // makes as well.
        EXPECT_EQ(filesIn(m_dir / "out"), std::vector<std::string>{});
        EXPECT_EQ(temporaryFiles(m_dir), 0u);
    }
}

TEST_F(ConventionsTest, AProgramWithoutItsArtworkSaysSoOnOneLineAndWritesNothing) {
    // The empty list gives a program with no img folder beside it at all.
    const fs::path program = copiedProgram(m_dir, {});
    for (const auto& args : {std::vector<std::string>{"make", path("d.bmp"), "-o", path("out.gif")},
                             std::vector<std::string>{"make", path("d.bmp"), "--output-dir", path("out")}}) {
        const RunResult run = runCli(args, StderrTo::File, program);
        EXPECT_EQ(run.status, 1);
        // Compared as a whole, so a second line, such as one for the picture or a closing count,
        // would fail the test.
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
    // Neither new nor new/frames exists beforehand, so the program has to make both levels.
    EXPECT_EQ(frameFiles(m_dir / "new/frames"), 30u);
    // Saving the frames must not change the GIF: it equals that of a make without them.
    EXPECT_TRUE(readFile(m_dir / "out.gif") == single(path("d.bmp")));

    const RunResult refused =
        runCli({"make", "--frames-dir", path("d.bmp/frames"), path("d.bmp"), "-o", path("never.gif")});
    // A folder cannot be made under the file d.bmp. The status is 1, as the command itself is well
    // formed, and the GIF must not have been written by then.
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(path("d.bmp/frames") + ": cannot make the frames folder"), std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(path("never.gif")));
}

}  // namespace
}  // namespace vantrel::clitest
