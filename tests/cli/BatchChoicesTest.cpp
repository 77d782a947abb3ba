// A batch's names (--name), a resumed batch (--skip-existing), folders among its pictures (-r),
// and the avatar's choices in a batch: each GIF what a single make with the same options writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "avatar/FrameExpectations.h"
#include "cli/CliHarness.h"
#include "picture/BmpEncoder.h"
#include "picture/decoders/PngWriter.h"

namespace vantrel::clitest {
namespace {

namespace fs = std::filesystem;
namespace pt = picture::testing;

// Runs the command-line program on small pictures made for each test and compares the GIFs a batch
// writes, byte for byte, with what a single make of the same picture sends to standard output. The
// fixture lays out the pictures in a scratch folder, and its two helpers wrap the caller's options
// into a single run or a batch run. The tests then judge the exit status, the text on standard
// error and the sorted list of files in the output folder. That list is also empty when the folder
// does not exist, so an empty result does not tell whether the folder was made.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::is_directory(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class BatchChoicesTest : public ::testing::Test {
protected:
    // All three pictures have the stem LadyBird, so a name pattern must use the extension, the
    // folder or a number to keep them apart. Their sizes differ too, so a GIF made from the wrong
    // one of them should not match its single make.
    void SetUp() override {
        // LadyBird in two formats, and the same name in another folder.
        fs::create_directories(m_dir / "photos/summer");
        writeFile(m_dir / "photos/LadyBird.bmp", picture::encodeBmp24(avatartest::markedPicture(90, 170)));
        pt::PngOptions png;
        png.width = 40;
        png.height = 60;
        writeFile(m_dir / "photos/LadyBird.png", pt::writePng(png));
        writeFile(m_dir / "photos/summer/LadyBird.bmp",
                  picture::encodeBmp24(avatartest::markedPicture(60, 60)));
    }
    std::string path(std::string_view name) const { return (m_dir / name).string(); }
    // The options go between "make" and the picture, and "-o -" sends the GIF to standard output,
    // so no file is left in the scratch folder. The status is checked with EXPECT because ASSERT
    // macros cannot be used in a function that returns a value.
    Bytes single(const std::string& picture, std::vector<std::string> options = {}) const {
        options.insert(options.begin(), "make");
        options.insert(options.end(), {picture, "-o", "-"});
        const RunResult run = runCli(options);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }
    // Pictures are passed along with the options, since the output folder and "-j 2" are added
    // behind them. Two jobs mean that names and results must not depend on which picture is
    // finished first.
    RunResult batch(std::vector<std::string> options) const {
        options.insert(options.begin(), "make");
        options.insert(options.end(), {"--output-dir", path("avatars"), "-j", "2"});
        return runCli(options);
    }

    // Must stay declared before m_dir, which is initialised from it: members are built in the
    // order of their declaration.
    const testfiles::ScratchFolder m_scratch{"vantrel-batch-choices"};
    const fs::path m_dir = m_scratch.path();
};

TEST_F(BatchChoicesTest, NamesFollowThePattern) {
    const std::string bmp = path("photos/LadyBird.bmp");
    const std::string png = path("photos/LadyBird.png");
    const std::string summer = path("photos/summer/LadyBird.bmp");
    struct Case {
        std::vector<std::string> options;
        std::vector<std::pair<std::string, std::string>> made;  // GIF, its picture
        int status;
    };
    // With "{stem}-{ext}" the picture in summer gives LadyBird-bmp again and is skipped, hence
    // status 1. "{dir}" is the name of the picture's own folder only, photos or summer, which
    // makes all three names differ. "{n}" counts from 1 in the order of the arguments.
    const Case cases[] = {
        // The NAME of ever: the later pictures of one NAME are skipped.
        {{}, {{"LadyBird.gif", bmp}}, 1},
        {{"--name", "{stem}-{ext}"}, {{"LadyBird-bmp.gif", bmp}, {"LadyBird-png.gif", png}}, 1},
        {{"--name", "{dir}_{stem}.{ext}"},
         {{"photos_LadyBird.bmp.gif", bmp},
          {"photos_LadyBird.png.gif", png},
          {"summer_LadyBird.bmp.gif", summer}},
         0},
        {{"--name=avatar-{n}"}, {{"avatar-1.gif", bmp}, {"avatar-2.gif", png}, {"avatar-3.gif", summer}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "{stem}" : c.options.back());
        // Each case starts without the output folder; a GIF left by the case before would turn up
        // in the listing below.
        fs::remove_all(path("avatars"));
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {bmp, png, summer});
        const RunResult run = batch(options);
        EXPECT_EQ(run.status, c.status) << run.err;
        std::vector<std::string> expected;
        for (const auto& [gif, picture] : c.made) {
            expected.push_back(gif);
            EXPECT_TRUE(readFile(path("avatars/" + gif)) == single(picture)) << gif;
        }
        // The cases list their GIFs in the order of the pictures, while filesIn returns sorted
        // names.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(filesIn(path("avatars")), expected);
    }
    // Patterns that are none, and a pattern without a batch.
    for (const auto& [pattern, message] : std::vector<std::pair<std::string, std::string>>{
             {"{dir}/{stem}", "without '/'"}, {"{size}", "no field {size}"}, {"", "not nothing"}}) {
        // A bad pattern is a usage error, status 2, unlike the status 1 of a batch that skipped
        // some pictures. The empty pattern is passed as an argument of its own, so it is refused
        // as a value and not as a missing one.
        const RunResult run = batch({"--name", pattern, bmp});
        EXPECT_EQ(run.status, 2) << pattern;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
    EXPECT_FALSE(fs::exists(path("avatars/x")));
    const RunResult alone = runCli({"make", "--name", "{n}", bmp, "-o", path("one.gif")});
    EXPECT_EQ(alone.status, 2);
    EXPECT_NE(alone.err.find("writes into --output-dir DIR"), std::string::npos) << alone.err;
}

// A resumed batch leaves what an earlier run made and makes the rest.
TEST_F(BatchChoicesTest, SkipExistingLeavesTheGifsThereAndMakesTheRest) {
    const std::string bmp = path("photos/LadyBird.bmp");
    const std::string png = path("photos/LadyBird.png");
    fs::create_directory(path("avatars"));
    // Three bytes that no run would write as a GIF: finding them unchanged shows that the file was
    // left alone, not made again with the same result.
    writeFile(path("avatars/LadyBird-bmp.gif"), Bytes{'o', 'l', 'd'});
    const RunResult run = batch({"--skip-existing", "--name", "{stem}-{ext}", bmp, png});
    EXPECT_EQ(run.status, 0) << run.err;
    // A GIF that is already there is neither a failure nor worth a message here: the status is 0
    // and standard error stays empty.
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(readFile(path("avatars/LadyBird-bmp.gif")) == (Bytes{'o', 'l', 'd'}));
    EXPECT_TRUE(readFile(path("avatars/LadyBird-png.gif")) == single(png));
    // Without it the old file is replaced.
    const RunResult again = batch({"--name", "{stem}-{ext}", bmp});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(readFile(path("avatars/LadyBird-bmp.gif")) == single(bmp));
    // On a terminal the summary counts them.
    if (terminalsAvailable()) {
        // Both GIFs exist by now, the PNG's from the first run and the BMP's from the second,
        // hence 0 written and 2 there already. The run is spelled out because batch() has no
        // parameter for where standard error goes.
        const RunResult shown = runCli(
            {"make", "--skip-existing", "--name", "{stem}-{ext}", bmp, png, "--output-dir", path("avatars")},
            StderrTo::Terminal);
        EXPECT_EQ(shown.status, 0);
        EXPECT_NE(shown.err.find("0 avatars written to " + path("avatars") + ", 2 there already"),
                  std::string::npos)
            << shown.err;
    }
}

// A folder among the pictures: walked with -r (its sub-folders, not what is hidden, not the
// batch's own output folder inside it), reported without.
TEST_F(BatchChoicesTest, AFolderIsWalkedWithRecursiveOrReported) {
    // The hidden folder holds a real picture, so its absence from the result can only come from
    // the walk passing it by. The text file must be passed by as well, without turning the status
    // into 1.
    fs::create_directories(path("photos/.thumbnails"));
    writeFile(path("photos/.thumbnails/x.bmp"), picture::encodeBmp24(avatartest::markedPicture(8, 8)));
    writeFile(path("photos/notes.txt"), Bytes(40, 'x'));
    const std::string inside = path("photos/avatars");
    fs::create_directory(inside);
    // A readable GIF in the output folder: if the walk went in there, it would add
    // avatars-old-gif.gif to the listing below.
    writeFile(inside + "/old.gif", single(path("photos/LadyBird.png")));
    const RunResult walked =
        runCli({"make", "-r", "--name", "{dir}-{stem}-{ext}", path("photos"), "--output-dir", inside});
    EXPECT_EQ(walked.status, 0) << walked.err;
    EXPECT_EQ(filesIn(inside),
              (std::vector<std::string>{"old.gif", "photos-LadyBird-bmp.gif", "photos-LadyBird-png.gif",
                                        "summer-LadyBird-bmp.gif"}));
    EXPECT_TRUE(readFile(inside + "/summer-LadyBird-bmp.gif") == single(path("photos/summer/LadyBird.bmp")));

    // This batch writes to avatars beside photos, not to the folder used above, so the listing
    // starts empty. The folder is reported, the PNG after it is still made, and the status is 1.
    const RunResult reported = batch({path("photos"), path("photos/LadyBird.png")});
    EXPECT_EQ(reported.status, 1);
    EXPECT_NE(
        reported.err.find(path("photos") + ": a folder, not a picture: a batch with -r (--recursive) makes"),
        std::string::npos)
        << reported.err;
    EXPECT_EQ(filesIn(path("avatars")), std::vector<std::string>{"LadyBird.gif"});
    const RunResult one = runCli({"make", path("photos"), "-o", path("one.gif")});
    EXPECT_EQ(one.status, 1);
    EXPECT_NE(one.err.find("a folder, not a picture"), std::string::npos) << one.err;
}

// The avatar's choices reach every picture of a batch as they reach a single make.
TEST_F(BatchChoicesTest, TheAvatarsChoicesApplyToEveryPicture) {
    const std::vector<std::string> choices{"--size", "200", "--delay", "4", "--badge", "none"};
    std::vector<std::string> options = choices;
    options.insert(options.end(),
                   {"--name", "{stem}-{ext}", path("photos/LadyBird.bmp"), path("photos/LadyBird.png")});
    const RunResult run = batch(options);
    // Stops the test here, as the files compared below may not exist after a failed run.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(readFile(path("avatars/LadyBird-bmp.gif")) == single(path("photos/LadyBird.bmp"), choices));
    EXPECT_TRUE(readFile(path("avatars/LadyBird-png.gif")) == single(path("photos/LadyBird.png"), choices));
}

}  // namespace
}  // namespace vantrel::clitest
