// AssembleAnimation on frame lists written here, read back with giflib; the composer's
// call order it shares with vantrel-cli make; the checked frame list.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <cstdio>

#include "../platform/QtTestSupport.h"
#include "AvatarTestSupport.h"
#include "avatar/Animation.h"
#include "cli/CliHarness.h"
#include "picture/BmpEncoder.h"
#include "platform/Commands.h"
#include "platform/Runtime.h"
#include "window/Assembly.h"

namespace vantrel::avatartest {
namespace {

// Frame i of a list: one plain colour of its own, so a frame left out or out of order shows.
// Multiples of 16, which the popular-colour palette keeps exactly.
clitest::Rgb frameColour(int i) {
    // Entry 1 is (16, 16, 80), entry 16 is (0, 32, 80) and entry 30 is (224, 32, 80). The colours
    // stay distinct up to entry 239; at 240 the green value would wrap round to 0.
    return {static_cast<std::uint8_t>(16 * (i % 16)), static_cast<std::uint8_t>(16 * (1 + i / 16)), 80};
}

// Runs the lists with real files, leaves out the file of one entry and compares the frames in the
// GIF with those that had a file.
TEST(AssembleAnimation, LeavesFailedFramesOutAndGivesTheLastAddedFrameItsDelay) {
    struct Case {
        const char* what;
        int entries;
        int missing;  // the entry without a file, 0 for none
        bool written;
        std::vector<int> delays;  // of the frames in the file; empty for a single frame
    };
    const std::vector<int> thirty = [] {
        std::vector<int> delays(30, 10);
        delays.back() = 0;
        return delays;
    }();
    const std::vector<int> twentyNineEndingInZero = [] {
        std::vector<int> delays(29, 10);
        delays.back() = 0;
        return delays;
    }();
    // The zero delay belongs to the last entry of the list, not to the last frame written. With
    // the tenth missing, 29 frames still end in 0; with the thirtieth missing, the entry that
    // would carry the 0 is gone and all 29 keep 10.
    const Case cases[] = {
        {"an empty list", 0, 0, false, {}},
        {"one entry", 1, 0, true, {}},
        {"thirty entries", 30, 0, true, thirty},
        {"the tenth of thirty missing", 30, 10, true, twentyNineEndingInZero},
        {"the thirtieth missing", 30, 30, true, std::vector<int>(29, 10)},
    };
    const PortableFolder folder;
    // The cases share one folder, so their number goes into the file names. Otherwise a file from
    // an earlier case would stand in for the one meant to be missing.
    int list = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++list;
        window::FrameList frames;
        std::vector<clitest::Rgb> present;
        for (int i = 1; i <= c.entries; ++i) {
            const fs::path path =
                folder.path() / ("list" + std::to_string(list) + "-" + std::to_string(i) + ".bmp");
            // The path is listed before the check for the missing entry, so the list names a file
            // that does not exist.
            frames.append(path.string());
            if (i == c.missing) continue;
            present.push_back(frameColour(i));
            clitest::writeFile(path, clitest::makeBmp24(12, 7, [&](int, int) { return frameColour(i); }));
        }
        const fs::path out = folder.path() / ("list" + std::to_string(list) + ".gif");
        ASSERT_EQ(window::AssembleAnimation(frames, out.string()), c.written);
        if (!c.written) {
            EXPECT_FALSE(fs::exists(out));
            continue;
        }
        const clitest::DecodedGif decoded(readBytes(out));
        ASSERT_TRUE(decoded.ok());
        ASSERT_EQ(decoded.frameCount(), static_cast<int>(present.size()));
        // A single frame is written bare: no looping extension, no control block.
        EXPECT_EQ(decoded.loopCount(), present.size() > 1 ? 0 : -1);
        for (int k = 0; k < decoded.frameCount(); ++k) {
            const SavedImage& image = decoded->SavedImages[k];
            // A GIF frame may bring its own colour table; without one the table of the whole file
            // applies.
            const ColorMapObject* map =
                image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : decoded->SColorMap;
            // The frame is one plain colour, so its first pixel speaks for all. Blue is the same
            // in every frame and is not compared.
            const GifColorType colour = map->Colors[image.RasterBits[0]];
            EXPECT_EQ(colour.Red, present[k].red) << "frame " << k + 1;
            EXPECT_EQ(colour.Green, present[k].green) << "frame " << k + 1;
            // A single frame has no control block, hence no delay to read.
            if (!c.delays.empty()) {
                EXPECT_EQ(decoded.control(k).DelayTime, c.delays[k]) << "frame " << k + 1;
            }
        }
    }
}

// Records the calls as text in the order they come. One entry is tried as well as three, because
// there the first entry is also the last.
TEST(ComposeAnimation, OneRecordWhoseDelaySwitchesBeforeTheLastEntryWithPausesAround) {
    for (const std::size_t count : {std::size_t{1}, std::size_t{3}}) {
        std::vector<std::string> calls;
        gif::GifMaker maker;
        avatar::composeAnimation(
            maker, avatar::AnimationSettings{}, count,
            [&](gif::GifMaker& gif, const gif::FrameInfo& frame, std::size_t i) {
                EXPECT_EQ(&gif, &maker);
                // The test does not create the GIF itself; composeAnimation must have done so
                // before it asks for the first frame.
                EXPECT_TRUE(gif.isCreated());
                // The delay is written down during the call, since a record that is reused may
                // hold another value by the end.
                calls.push_back("add " + std::to_string(i) + " delay " + std::to_string(frame.DelayTime));
            },
            [&] { calls.push_back("pump"); });
        // A pause comes before each frame and once more after the last, so three entries give
        // four.
        const std::vector<std::string> expected =
            count == 1 ? std::vector<std::string>{"pump", "add 1 delay 0", "pump"}
                       : std::vector<std::string>{"pump", "add 1 delay 10", "pump", "add 2 delay 10",
                                                  "pump", "add 3 delay 0",  "pump"};
        EXPECT_EQ(calls, expected);
    }
}

TEST(FrameList, ReadsEntriesFromOneAndAnIndexOutsideIsARuntimeError) {
    window::FrameList frames;
    frames.append("a");
    frames.append("b");
    EXPECT_EQ(frames.entry(1), "a");
    EXPECT_EQ(frames.entry(2), "b");

    struct Case {
        std::int64_t index;
        const char* shown;
    };
    // With two entries, 0 lies below the first index and 3 just past the last, and each has its
    // own error code. The doubled backslashes make the pattern look for a written-out \n and not
    // for a line break.
    const Case cases[] = {
        {0, "错误代码：4\\\\n\\\\n错误信息：数组成员引用下标必须大于等于1"},
        {3, "错误代码：1\\\\n\\\\n错误信息：数组成员引用下标超出定义范围"},
    };
    for (const Case& c : cases) {
        // The entry call ends the program, so it runs in a child process whose exit status and
        // error output are checked. The handler is set up first because the box opens inside that
        // call. If the call returned, exit(0) would give the wrong status and fail the test.
        EXPECT_EXIT(
            {
                testing::whenShown<QMessageBox>([](QMessageBox* box) {
                    std::fprintf(stderr, "%s\n", testing::describeBox(box).c_str());
                    // The click closes the box, so the child can go on to its exit instead of
                    // waiting for a user.
                    box->button(QMessageBox::Ok)->click();
                });
                frames.entry(c.index);
                std::exit(0);
            },
            ::testing::ExitedWithCode(platform::kRuntimeErrorStatus), c.shown)
            << c.index;
    }
}

}  // namespace
}  // namespace vantrel::avatartest
