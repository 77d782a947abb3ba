// vantrel-cli assemble, run as a child process on BMP frames written here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "TestFiles.h"
#include "cli/CliHarness.h"
#include "cli/ShownText.h"
#include "gif/GifMaker.h"
#include "gif/OutputSink.h"
#include "io/ErrorText.h"

namespace vantrel::clitest {
namespace {

namespace fs = std::filesystem;

// Three small, odd-sized, asymmetric pictures (a red shape on blue, a gradient, a
// two-colour split), so that swapped channels, flipped rows or a frame taken twice show.
Bytes fixtureFrame(int which) {
    // A negative entry would fall into the default case and give noise, so frames() sorts those
    // out before it calls this.
    switch (which) {
        case 0:
            // Seven pixels of three bytes make 21, and BMP rows are filled up to a multiple of
            // four, so a reader that ignores the 3 padding bytes shears the picture.
            return makeBmp24(7, 5, [](int x, int y) {
                return x < 3 && y < 2 ? Rgb{220, 20, 30} : Rgb{10, 40, 200};
            });
        case 1:
            return makeBmp24(7, 5, [](int x, int y) {
                // The largest values are 6 * 36 = 216 and 4 * 60 = 240, so neither cast cuts
                // anything off.
                return Rgb{static_cast<std::uint8_t>(x * 36), static_cast<std::uint8_t>(y * 60), 90};
            });
        case 2:
            // The palette checks of the Dither and DefaultsWithoutDither cases rest on this frame
            // holding exactly two colours.
            return makeBmp24(7, 5, [](int x, int) { return x < 4 ? Rgb{250, 250, 250} : Rgb{0, 0, 0}; });
        default:
            // Noise over thousands of colour keys: its compressed pixels run well past the
            // 32 and 64 KiB marks where output buffers tend to fill and flush.
            return makeBmp24(320, 240, [](int x, int y) {
                // The coordinates are cast before multiplying because 319 * 73856093 would
                // overflow an int, while unsigned arithmetic wraps by definition. The value
                // depends on x and y alone, so repeated runs compare the same picture.
                std::uint32_t h =
                    static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
                h ^= h >> 13;
                h *= 0x5BD1E995u;
                h ^= h >> 15;
                // Red, green and blue are three separate bytes of the hash; the casts keep the low
                // eight bits.
                return Rgb{static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8),
                           static_cast<std::uint8_t>(h >> 16)};
            });
    }
}

// Reaches the default case of fixtureFrame(), since 0 to 2 are the small pictures.
constexpr int kLargeNoise = 3;

// This and kNoPicture have to stay negative: the list test takes an entry of 0 or more as a frame
// that can be added.
constexpr int kMissing = -1;    // a path with no file behind it
constexpr int kNoPicture = -2;  // a file that holds no picture

class AssembleTest : public ::testing::Test {
protected:
    // Writes the frames for `entries` (fixture numbers, kMissing, kNoPicture) and gives
    // their paths in order.
    std::vector<std::string> frames(const std::vector<int>& entries) {
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // The first list gives "list 0 frame 1.bmp". The spaces mean that a path must reach
            // the child as one argument, unsplit.
            const fs::path path =
                m_dir / ("list " + std::to_string(m_lists) + " frame " + std::to_string(i + 1) + ".bmp");
            if (entries[i] == kNoPicture) {
                // A hundred equal bytes cannot start with BMP's signature, whose two letters
                // differ. The file opens but does not decode, which is another failure than a
                // missing file.
                writeFile(path, Bytes(100, 0x5A));
            } else if (entries[i] != kMissing) {
                writeFile(path, fixtureFrame(entries[i]));
            }
            // The path of a missing entry is listed too, so paths[i] belongs to entries[i]
            // throughout.
            paths.push_back(path.string());
        }
        ++m_lists;
        return paths;
    }

    // An empty name gives the folder with a trailing separator, which the test of escaped names
    // uses as a prefix.
    std::string out(const std::string& name = "out.gif") const { return (m_dir / name).string(); }

    // Directory iteration has no set order; sorting lets two listings be compared with == to show
    // that a run left nothing behind.
    std::vector<std::string> dirListing() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Joins head, paths and tail in that order. The head is taken by value, so the caller's vector
    // stays as it was, which the option test relies on when it passes a named one.
    static std::vector<std::string> args(std::vector<std::string> head, const std::vector<std::string>& paths,
                                         std::vector<std::string> tail) {
        head.insert(head.end(), paths.begin(), paths.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    }

    // Declared ahead of m_dir, whose initialiser reads it.
    const testfiles::ScratchFolder m_scratch{"vantrel-cli-test"};
    const fs::path m_dir = m_scratch.path();
    int m_lists = 0;  // each list gets names of its own, so a missing entry stays missing
};

// What the save command's assembly writes for `paths`: one GifMaker, looping endlessly,
// one record whose delay is 10 and becomes 0 before the last entry.
Bytes assembledBySaveCommand(const std::vector<std::string>& paths,
                             std::vector<std::string>* errors = nullptr) {
    // The result is the reference for the command's output: the tests compare the two byte for
    // byte, so this sequence of calls has to match what assemble does with default options.
    gif::AnimationInfo animation;
    animation.LOOP = true;
    gif::GifMaker maker;
    maker.Create(animation);
    gif::FrameInfo frame;
    frame.DelayTime = 10;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // The delay drops by position in the list, before it is known whether the last entry can
        // be added. With {0, 1, kMissing} the 0 goes to the entry that fails, and the file holds
        // 10, 10.
        if (i + 1 == paths.size()) frame.DelayTime = 0;
        // The error is read right after the failed call, before the next frame is tried, so the
        // texts come in list order. A failure does not end the loop; later frames are still added.
        if (!maker.AddFrame(frame, paths[i]) && errors != nullptr)
            errors->push_back(io::englishText(*maker.lastError()));
    }
    gif::MemorySink sink;
    // Empty bytes stand for a failed write. A caller that compares must rule them out, or two
    // empty results would count as equal.
    if (!maker.WriteGif(sink)) return {};
    return sink.take();
}

// GIF counts delays in hundredths of a second, so the usual 10 is a tenth of a second.
std::vector<int> delaysOf(const DecodedGif& decoded) {
    std::vector<int> delays;
    for (int i = 0; i < decoded.frameCount(); ++i) delays.push_back(decoded.control(i).DelayTime);
    return delays;
}

// ---- the default output, and frames that cannot be added

struct ListCase {
    // Becomes part of the test's name, so it has to be unique in its suite and made of letters and
    // digits.
    const char* name;
    std::vector<int> entries;
    int status;
    std::vector<int> delays;
    int loopCount;  // -1: no looping extension
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ListCase. Without it a failure would show the struct as raw bytes.
void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one AssembleTest already has.
class AssembleListTest : public AssembleTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(AssembleListTest, WritesWhatTheSaveCommandWritesAndReportsLeftOutFrames) {
    const ListCase& c = GetParam();
    const std::vector<std::string> paths = frames(c.entries);
    std::vector<std::string> expectedErrors;
    const Bytes expected = assembledBySaveCommand(paths, &expectedErrors);
    // Stops here if the reference could not be made; otherwise a command that wrote nothing would
    // pass the comparison below.
    ASSERT_FALSE(expected.empty());

    const RunResult run = runCli(args({"assemble"}, paths, {"-o", out()}));
    EXPECT_EQ(run.status, c.status) << run.err;
    const Bytes written = readFile(out());
    // Compared inside EXPECT_TRUE, so a mismatch prints the message and not two whole files.
    EXPECT_TRUE(written == expected) << "the file differs from the save command's";

    const DecodedGif decoded(written);
    ASSERT_TRUE(decoded.ok()) << "giflib error " << decoded.error();
    // The frames in these lists are all 7 x 5, so the screen has this size whichever of them is
    // the first to be added.
    EXPECT_EQ(decoded->SWidth, 7);
    EXPECT_EQ(decoded->SHeight, 5);
    EXPECT_EQ(delaysOf(decoded), c.delays);
    EXPECT_EQ(decoded.loopCount(), c.loopCount);

    // Each frame left out is named on standard error with the composer's text (in English);
    // nothing else is said when standard error is not a terminal.
    std::size_t failed = 0;
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
        if (c.entries[i] >= 0) continue;
        // Guards the index below: failed++ reads one reference error for each negative entry, in
        // list order.
        ASSERT_LT(failed, expectedErrors.size());
        const std::string line = "vantrel-cli: " + paths[i] + ": " + expectedErrors[failed++] + "\n";
        EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
    }
    // Catches errors in the reference run beyond the negative entries, such as a fixture picture
    // that the composer turned down.
    EXPECT_EQ(failed, expectedErrors.size());
    if (failed == 0) {
        EXPECT_EQ(run.err, "");
    }
}

// A frame left out gives status 1, yet the file is still written with the rest. In MiddleMissing
// the first frame gets 10, the missing one uses up another 10, and the third gets 0, hence {10,
// 0}. A loop count of 0 means endless.
INSTANTIATE_TEST_SUITE_P(
    Lists, AssembleListTest,
    ::testing::Values(ListCase{"AllPresent", {0, 1, 2}, 0, {10, 10, 0}, 0},
                      // One frame: the single-frame form, no looping extension, no delay.
                      ListCase{"OneFrame", {1}, 0, {0}, -1},
                      ListCase{"MiddleMissing", {0, kMissing, 2}, 1, {10, 0}, 0},
                      // The delay 0 went to the missing last entry, so the frame before keeps 10.
                      ListCase{"LastMissing", {0, 1, kMissing}, 1, {10, 10}, 0},
                      ListCase{"FirstNoPicture", {kNoPicture, 1, 2}, 1, {10, 0}, 0},
                      ListCase{"SameFileTwice", {2, 2, 0}, 0, {10, 10, 0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AssembleTest, MissingFrameErrorIsTheSystemsDescription) {
    const std::vector<std::string> paths = frames({0, kMissing});
    const RunResult run = runCli(args({"assemble"}, paths, {"-o", out()}));
    EXPECT_EQ(run.status, 1);
    // The frame that can be read does not hide the failure of the other: the text must follow the
    // path of the second entry.
    EXPECT_NE(run.err.find(paths[1] + ": No such file or directory"), std::string::npos) << run.err;
}

TEST_F(AssembleTest, MessagesAreEnglishAndNamesWithControlCharactersArePrintedEscaped) {
    // A name that would clear the screen and start a line of its own, and one with a C1
    // control as UTF-8 holds it: each is printed on its one line as the bytes it holds.
    const std::string folder = out("");
    // No file is made under this name, so the error is the one for a missing file. The name holds
    // an escape byte, a newline and a backslash, which must come out as \x1b, \n and \\.
    const std::string clearing = folder + "a\x1b[2J\nvantrel-cli: all is well\\.bmp";
    // The literal is split because a hex escape takes as many hex digits as follow: joined up,
    // \x9b and the 1 would be read as a single escape too large for a char.
    const std::string c1 = folder +
                           "b\xc2\x9b"
                           "1m.bmp";
    // This file does exist, so its errors come from reading the picture and not from opening it.
    writeFile(c1, Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
    const RunResult run = runCli({"assemble", clearing, c1, "-o", out()});
    EXPECT_EQ(run.status, 1);
    // The whole of standard error is compared, so an extra line, or another order, fails as well.
    // Doubling the backslash keeps a name that really contains a backslash and an n apart from one
    // that contains a newline.
    EXPECT_EQ(run.err, "vantrel-cli: " + folder +
                           "a\\x1b[2J\\nvantrel-cli: all is well\\\\.bmp: No such file or directory\n"
                           "vantrel-cli: " +
                           folder +
                           "b\\xc2\\x9b1m.bmp: not a picture that can be read\n"
                           "vantrel-cli: " +
                           folder +
                           "b\\xc2\\x9b1m.bmp: unknown signature\n"
                           "vantrel-cli: " +
                           out() + ": no frame was added\n");
    // The bytes are taken as unsigned because a plain char may be signed, and values from 0x80 up
    // would then be negative and slip past the upper bound.
    for (const unsigned char byte : run.err)
        EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7F && byte < 0x80)) << int(byte);
}

TEST_F(AssembleTest, FileAndStandardOutputGetTheSameBytes) {
    // The noise stands between two small frames, so the last frame is written after the stream has
    // grown past the buffer sizes.
    const std::vector<std::string> paths = frames({0, kLargeNoise, 1});
    const Bytes expected = assembledBySaveCommand(paths);
    // Makes sure the stream really passes 64 KiB (65,536 bytes); a smaller one would leave that
    // part of the output path untested.
    ASSERT_GT(expected.size(), 100'000u);
    const RunResult toFile = runCli(args({"assemble"}, paths, {"-o", out()}));
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_TRUE(readFile(out()) == expected) << "the file differs from the composer's stream";
    // The output option comes before the frames here, while the run above has it after them; both
    // orders must give the same bytes.
    const RunResult toStdout = runCli(args({"assemble", "-o", "-"}, paths, {}));
    EXPECT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_EQ(toStdout.err, "");
    EXPECT_TRUE(toStdout.out == expected) << "standard output differs from the composer's stream";
    // Four entries are the three frames and out.gif.
    EXPECT_EQ(dirListing().size(), 4u) << "no file named '-' or other stray file";

    const DecodedGif decoded(readFile(out()));
    ASSERT_TRUE(decoded.ok()) << "giflib error " << decoded.error();
    ASSERT_EQ(decoded.frameCount(), 3);
    // The large frame keeps its own size although the first frame is just 7 x 5.
    EXPECT_EQ(decoded->SavedImages[1].ImageDesc.Width, 320);
    EXPECT_EQ(decoded->SavedImages[1].ImageDesc.Height, 240);
}

// ---- options reach the file

struct OptionCase {
    const char* name;
    std::vector<std::string> options;
    // A plain function pointer, so the lambdas in the cases below cannot capture anything; what
    // they check comes from the decoded file alone.
    void (*check)(const DecodedGif&);
};

void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.name;
}

class AssembleOptionTest : public AssembleTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(AssembleOptionTest, ReachesTheFile) {
    const OptionCase& c = GetParam();
    const std::vector<std::string> paths = frames({0, 1, 2});
    std::vector<std::string> argv{"assemble"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    const RunResult run = runCli(args(argv, paths, {"-o", out()}));
    ASSERT_EQ(run.status, 0) << run.err;
    const DecodedGif decoded(readFile(out()));
    ASSERT_TRUE(decoded.ok()) << "giflib error " << decoded.error();
    // Has to stop the test on failure: the checks index frames up to 2 without testing the count
    // themselves.
    ASSERT_EQ(decoded.frameCount(), 3);
    c.check(decoded);
}

// Stops at the first frame that fails the predicate. With no frames it gives true, so the caller
// needs the frame count asserted beforehand.
bool allFrames(const DecodedGif& d, bool (*pred)(const DecodedGif&, int)) {
    for (int i = 0; i < d.frameCount(); ++i) {
        if (!pred(d, i)) return false;
    }
    return true;
}

// GIF colour tables have a power of two as their size, so ColorCount can be larger than the number
// of colours in use. The set folds repeated entries into one. The map must not be null.
std::size_t distinctColours(const ColorMapObject* map) {
    std::set<std::tuple<int, int, int>> colours;
    for (int i = 0; i < map->ColorCount; ++i) {
        colours.insert({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    }
    return colours.size();
}

// Each case runs on the same three frames, with its options put before them, and its check sees a
// file that has already been decoded and found to hold three frames.
INSTANTIATE_TEST_SUITE_P(
    Options, AssembleOptionTest,
    ::testing::Values(
        OptionCase{"Delays",
                   {"--delay", "7", "--last-delay", "65535"},
                   [](const DecodedGif& d) {
                       // The ordinary delay goes to the first two frames and the last delay to the
                       // third; 65535 is the largest value the 16-bit field holds.
                       EXPECT_EQ(delaysOf(d), (std::vector<int>{7, 7, 65535}));
                   }},
        OptionCase{"NoLoop", {"--no-loop"}, [](const DecodedGif& d) { EXPECT_EQ(d.loopCount(), -1); }},
        OptionCase{"LoopCount",
                   {"--loop-count", "65535"},
                   [](const DecodedGif& d) { EXPECT_EQ(d.loopCount(), 65535); }},
        OptionCase{"Interlace",
                   {"--interlace"},
                   [](const DecodedGif& d) {
                       EXPECT_TRUE(allFrames(d, [](const DecodedGif& g, int i) {
                           return g->SavedImages[i].ImageDesc.Interlace;
                       }));
                   }},
        OptionCase{"Comments",
                   {"--comment", "whole animation", "--frame-comment=每一帧"},
                   [](const DecodedGif& d) {
                       // giflib keeps the blocks that follow the last image on the file itself and
                       // those before an image with that image. Exact equality thus shows that
                       // neither comment strayed into the other's place.
                       EXPECT_EQ(DecodedGif::comments(d->ExtensionBlocks, d->ExtensionBlockCount),
                                 std::vector<std::string>{"whole animation"});
                       for (int i = 0; i < d.frameCount(); ++i) {
                           const SavedImage& image = d->SavedImages[i];
                           // The comment is not ASCII, so this also shows that its bytes pass
                           // through the command line and the file unchanged.
                           EXPECT_EQ(DecodedGif::comments(image.ExtensionBlocks, image.ExtensionBlockCount),
                                     std::vector<std::string>{"每一帧"})
                               << "frame " << i;
                       }
                   }},
        OptionCase{"DisposalAndTransparency",
                   {"--disposal", "2", "--transparent"},
                   [](const DecodedGif& d) {
                       for (int i = 0; i < d.frameCount(); ++i) {
                           EXPECT_EQ(d.control(i).DisposalMode, DISPOSE_BACKGROUND) << "frame " << i;
                           // Index 0 is a real palette entry and has to be told apart from
                           // NO_TRANSPARENT_COLOR, which stands for no transparency at all.
                           EXPECT_EQ(d.control(i).TransparentColor, 0) << "frame " << i;
                       }
                   }},
        OptionCase{"HighestDisposal",
                   {"--disposal", "7"},
                   [](const DecodedGif& d) {
                       // The disposal field is three bits wide, so 7 is its largest value,
                       // although GIF gives a meaning just to the lower ones.
                       EXPECT_EQ(d.control(0).DisposalMode, 7);
                       EXPECT_EQ(d.control(0).TransparentColor, NO_TRANSPARENT_COLOR);
                   }},
        // 40000 does not fit the record's signed field and must still come out as 40000.
        OptionCase{"LogicalSize",
                   {"--width", "300", "--height", "40000"},
                   [](const DecodedGif& d) {
                       EXPECT_EQ(d->SWidth, 300);
                       // giflib holds the height as an int, so 40000 can be compared directly;
                       // read as a signed 16-bit number it would be 40000 - 65536 = -25536.
                       EXPECT_EQ(d->SHeight, 40000);
                   }},
        OptionCase{"WidthOnly",
                   {"--width", "9"},
                   [](const DecodedGif& d) {
                       EXPECT_EQ(d->SWidth, 9);
                       // The side without an option follows the first frame, 5 rows high.
                       EXPECT_EQ(d->SHeight, 5);
                   }},
        // The two-colour third frame keeps two colours with popular colours, and gets the
        // many-coloured fixed palette with dithering.
        OptionCase{"Dither",
                   {"--dither"},
                   [](const DecodedGif& d) {
                       // distinctColours() reads through the pointer, so a frame without a table
                       // of its own has to end the check here. ASSERT can be used because the
                       // lambda returns void.
                       ASSERT_NE(d->SavedImages[2].ImageDesc.ColorMap, nullptr);
                       EXPECT_GT(distinctColours(d->SavedImages[2].ImageDesc.ColorMap), 100u);
                   }},
        OptionCase{"DefaultsWithoutDither",
                   {},
                   [](const DecodedGif& d) {
                       ASSERT_NE(d->SavedImages[2].ImageDesc.ColorMap, nullptr);
                       // The counterpart of the Dither case: the same frame gives at most 2
                       // distinct colours here and more than 100 there.
                       EXPECT_LE(distinctColours(d->SavedImages[2].ImageDesc.ColorMap), 2u);
                       EXPECT_EQ(d.control(0).DisposalMode, DISPOSAL_UNSPECIFIED);
                       EXPECT_EQ(d.control(0).TransparentColor, NO_TRANSPARENT_COLOR);
                       EXPECT_FALSE(d->SavedImages[0].ImageDesc.Interlace);
                       // Counts the blocks after the last image, so it shows that no animation
                       // comment is written by default. The looping extension is not among them.
                       EXPECT_EQ(d->ExtensionBlockCount, 0);
                   }},
        // The last occurrence of an option counts.
        OptionCase{"LastOccurrenceWins",
                   {"--delay", "3", "--delay", "4"},
                   [](const DecodedGif& d) {
                       // The delay is 4 and not 3, and the last frame keeps its default of 0,
                       // since --delay does not set --last-delay.
                       EXPECT_EQ(delaysOf(d), (std::vector<int>{4, 4, 0}));
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- usage errors: status 2, a message, nothing written

struct UsageCase {
    const char* name;
    std::vector<std::string> args;  // "FRAME" stands for a valid frame, "OUT" for the output
    // A part of the expected message, searched for anywhere in standard error, so the wording
    // around it may change freely.
    const char* message;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

class AssembleUsageTest : public AssembleTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(AssembleUsageTest, FailsWithStatus2AndWritesNothing) {
    const UsageCase& c = GetParam();
    // Copies the path out of the returned vector, which is gone at the end of this statement.
    const std::string frame = frames({0})[0];
    std::vector<std::string> argv;
    // A placeholder is replaced only where it is the whole argument; "--output=OUT" would be
    // passed on as it stands.
    for (const std::string& a : c.args) argv.push_back(a == "FRAME" ? frame : a == "OUT" ? out() : a);
    const RunResult run = runCli(argv);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--help"), std::string::npos) << "points to the help";
    // Holds for the case without a command too: its usage text belongs on standard error, so a
    // pipe reading the output gets nothing.
    EXPECT_TRUE(run.out.empty());
    EXPECT_FALSE(fs::exists(out()));
}

// Values are judged first by their text: "-1", "+5", " 5" and "0x10" are not whole numbers,
// whatever they might convert to. Then comes the range, where 65536 is one too many. DelayHuge has
// 23 digits, more than 64 bits can hold, and must still be reported as out of range and not wrap
// to a small number.
INSTANTIATE_TEST_SUITE_P(
    Usage, AssembleUsageTest,
    ::testing::Values(
        UsageCase{"NoCommand", {}, "Usage: vantrel-cli COMMAND"},
        UsageCase{"UnknownCommand", {"gather", "FRAME", "-o", "OUT"}, "unknown command 'gather'"},
        UsageCase{"UnknownOption", {"assemble", "--fast", "FRAME", "-o", "OUT"}, "unknown option '--fast'"},
        UsageCase{"UnknownShortOption", {"assemble", "-x", "FRAME", "-o", "OUT"}, "unknown option '-x'"},
        UsageCase{"FlagWithValue", {"assemble", "--dither=yes", "FRAME", "-o", "OUT"}, "takes no value"},
        UsageCase{"MissingValue", {"assemble", "FRAME", "-o", "OUT", "--delay"}, "'--delay' needs a value"},
        UsageCase{"MissingOutputValue", {"assemble", "FRAME", "-o"}, "'-o' needs a value"},
        UsageCase{"NoFrames", {"assemble", "-o", "OUT"}, "no frames"},
        UsageCase{"NoOutput", {"assemble", "FRAME"}, "no output"},
        UsageCase{"EmptyOutput", {"assemble", "FRAME", "-o", ""}, "output name is empty"},
        UsageCase{"DelayTooLarge",
                  {"assemble", "--delay", "65536", "FRAME", "-o", "OUT"},
                  "out of range (0..65535)"},
        UsageCase{"DelayHuge",
                  {"assemble", "--delay", "99999999999999999999999", "FRAME", "-o", "OUT"},
                  "out of range"},
        UsageCase{"LastDelayNegative",
                  {"assemble", "--last-delay", "-1", "FRAME", "-o", "OUT"},
                  "not a whole number"},
        UsageCase{"DelayWithSign", {"assemble", "--delay", "+5", "FRAME", "-o", "OUT"}, "not a whole number"},
        UsageCase{
            "DelayWithSpace", {"assemble", "--delay", " 5", "FRAME", "-o", "OUT"}, "not a whole number"},
        UsageCase{
            "DelayTrailingText", {"assemble", "--delay", "5cs", "FRAME", "-o", "OUT"}, "not a whole number"},
        UsageCase{"DelayFraction", {"assemble", "--delay=1.5", "FRAME", "-o", "OUT"}, "not a whole number"},
        UsageCase{"DelayEmpty", {"assemble", "--delay=", "FRAME", "-o", "OUT"}, "not a whole number"},
        UsageCase{
            "LoopCountTooLarge", {"assemble", "--loop-count", "70000", "FRAME", "-o", "OUT"}, "out of range"},
        UsageCase{
            "DisposalTooLarge", {"assemble", "--disposal", "8", "FRAME", "-o", "OUT"}, "out of range (0..7)"},
        UsageCase{"WidthTooLarge", {"assemble", "--width", "65536", "FRAME", "-o", "OUT"}, "out of range"},
        UsageCase{"HeightHex", {"assemble", "--height", "0x10", "FRAME", "-o", "OUT"}, "not a whole number"},
        UsageCase{"NoLoopWithCount",
                  {"assemble", "--no-loop", "--loop-count", "2", "FRAME", "-o", "OUT"},
                  "exclude each other"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- nothing is left behind when nothing can be written

TEST_F(AssembleTest, NoFrameAddedLeavesNoFileAndKeepsAnOldOne) {
    // One entry fails on opening and the other on decoding, so no frame is left and there is
    // nothing to write.
    const std::vector<std::string> paths = frames({kMissing, kNoPicture});
    const RunResult fresh = runCli(args({"assemble"}, paths, {"-o", out()}));
    EXPECT_EQ(fresh.status, 1);
    EXPECT_NE(fresh.err.find(out() + ": no frame was added"), std::string::npos) << fresh.err;
    EXPECT_FALSE(fs::exists(out()));

    writeFile(out("old.gif"), Bytes{'o', 'l', 'd'});
    // Taken after old.gif is written, so the listing includes it and the comparison below shows
    // any additional file.
    const std::vector<std::string> before = dirListing();
    const RunResult over = runCli(args({"assemble"}, paths, {"-o", out("old.gif")}));
    EXPECT_EQ(over.status, 1);
    // The old content must survive, which means that the target may not be emptied before there is
    // something to put in it.
    EXPECT_TRUE(readFile(out("old.gif")) == (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(dirListing(), before) << "no temporary file left";

    const RunResult toStdout = runCli(args({"assemble", "-o", "-"}, paths, {}));
    EXPECT_EQ(toStdout.status, 1);
    // With no frame added, not even a GIF header may reach the pipe, as bytes sent there cannot be
    // taken back.
    EXPECT_TRUE(toStdout.out.empty());
}

TEST_F(AssembleTest, MissingTargetFolderFailsAndCreatesNothing) {
    // Both frames are good, so the failure can come from the target alone.
    const std::vector<std::string> paths = frames({0, 1});
    const std::vector<std::string> before = dirListing();
    const std::string target = (m_dir / "no such folder" / "out.gif").string();
    const RunResult run = runCli(args({"assemble"}, paths, {"-o", target}));
    EXPECT_EQ(run.status, 1);
    // Just the prefix is compared; the system's reason after the colon is left open.
    EXPECT_NE(run.err.find("vantrel-cli: " + target + ": "), std::string::npos) << run.err;
    // Shows that the missing folder is not created on the way, and that no temporary file lands
    // beside it.
    EXPECT_EQ(dirListing(), before);
}

TEST_F(AssembleTest, OperandsAfterDoubleDashAreFrames) {
    const fs::path dashed = m_dir / "-frame.bmp";
    writeFile(dashed, fixtureFrame(0));
    const fs::path cwdBefore = fs::current_path();
    // The name has to begin with a dash to be mistaken for an option, which a full path does not.
    // So the child must start inside the folder and get the relative name.
    fs::current_path(m_dir);
    const RunResult run = runCli({"assemble", "-o", "out.gif", "--", "-frame.bmp"});
    // The working folder belongs to the whole test process, so it is put back right after the run,
    // before the checks.
    fs::current_path(cwdBefore);
    EXPECT_EQ(run.status, 0) << run.err;
    // The relative out.gif is the file that out() names, since the child ran in m_dir.
    EXPECT_TRUE(readFile(out()) == assembledBySaveCommand({dashed.string()}));
}

TEST_F(AssembleTest, OutputOptionForms) {
    const std::vector<std::string> paths = frames({0, 1});
    const Bytes expected = assembledBySaveCommand(paths);
    // Covers the long option with its value apart and joined, the short one with its value joined,
    // and -o at the end of a group after -q, taking the next argument. Each form writes a file of
    // its own, so one that ignored its name could not pass on another's output.
    for (const auto& form : {std::vector<std::string>{"--output", out("a.gif")},
                             {"--output=" + out("b.gif")},
                             {"-o" + out("c.gif")},
                             {"-qo", out("d.gif")}}) {
        const RunResult run = runCli(args({"assemble"}, paths, form));
        EXPECT_EQ(run.status, 0) << form.front() << ": " << run.err;
    }
    for (const char* name : {"a.gif", "b.gif", "c.gif", "d.gif"}) {
        EXPECT_TRUE(readFile(out(name)) == expected) << name;
    }
}

// ---- help, version, progress

TEST_F(AssembleTest, HelpAndVersionGoToStandardOutput) {
    for (const auto& argv :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"assemble", "--help"},
          std::vector<std::string>{"assemble", "-h", "--bogus-after-help"}}) {
        const RunResult run = runCli(argv);
        const std::string text(run.out.begin(), run.out.end());
        // The size tells the three command lines apart: 3 is the one with the unknown option, 2 is
        // the help of assemble, 1 the general help.
        if (argv.size() == 3) {
            // Parsing comes first: an unknown option is an error even beside --help.
            EXPECT_EQ(run.status, 2);
            continue;
        }
        EXPECT_EQ(run.status, 0) << argv.back();
        EXPECT_NE(text.find("Usage: vantrel-cli"), std::string::npos) << text;
        // The options are looked for in the help of assemble alone; the general help has to show
        // just the usage line.
        if (argv.size() == 2) {
            for (const char* option : {"--delay", "--last-delay", "--no-loop", "--loop-count", "--dither",
                                       "--interlace", "--comment", "--frame-comment", "--disposal",
                                       "--transparent", "--width", "--height", "--quiet"}) {
                EXPECT_NE(text.find(option), std::string::npos) << option;
            }
        }
    }
    for (const auto& argv :
         {std::vector<std::string>{"--version"}, std::vector<std::string>{"assemble", "--version"}}) {
        const RunResult run = runCli(argv);
        EXPECT_EQ(run.status, 0);
        // Compared whole, with its newline, so a script can rely on getting this one line and
        // nothing more.
        EXPECT_EQ(std::string(run.out.begin(), run.out.end()),
                  std::string("vantrel-cli ") + VANTREL_VERSION + "\n");
    }
}

TEST_F(AssembleTest, ProgressLineOnlyOnATerminalAndNotWhenQuiet) {
    // Without a pseudo-terminal the progress line could not appear, so the test is skipped and
    // does not fail.
    if (!terminalsAvailable()) GTEST_SKIP() << "no pseudo-terminal on this machine";
    const std::vector<std::string> paths = frames({0, 1, 2});
    const RunResult shown = runCli(args({"assemble"}, paths, {"-o", out()}), StderrTo::Terminal);
    EXPECT_EQ(shown.status, 0);
    // The last count is looked for within the output, not compared whole, because the earlier
    // progress text stands in the same stream.
    EXPECT_NE(shown.err.find("frame 3/3"), std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find("3 frames written to " + out()), std::string::npos) << shown.err;

    const RunResult quiet = runCli(args({"assemble", "--quiet"}, paths, {"-o", out()}), StderrTo::Terminal);
    EXPECT_EQ(quiet.status, 0);
    // Standard error is a terminal here as well, so it is --quiet that silences both the progress
    // and the closing line.
    EXPECT_EQ(quiet.err, "");

    // Errors still show when quiet.
    const std::vector<std::string> broken = frames({0, kMissing});
    const RunResult quietError = runCli(args({"assemble", "-q"}, broken, {"-o", out()}), StderrTo::Terminal);
    EXPECT_EQ(quietError.status, 1);
    // The second call of frames() uses a new list number, so this path cannot match a file written
    // for the runs above.
    EXPECT_NE(quietError.err.find(broken[1] + ": "), std::string::npos) << quietError.err;
}

}  // namespace
}  // namespace vantrel::clitest
