// The save's proposed name, and the lock that keeps two saves out of one frames folder,
// the window's and the batch command's.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "TestFiles.h"
#include "avatar/FrameExpectations.h"
#include "avatar/FramesLock.h"
#include "avatar/SaveName.h"
#include "cli/CliHarness.h"
#include "picture/BmpEncoder.h"

namespace vantrel::avatar {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(ProposedSaveName, IsThePicturesNameWithTheAnimationsExtensionUnlessItIsOneAlready) {
    const std::pair<std::string, std::string> cases[] = {
        {"/home/a/photo.jpg", "/home/a/photo.gif"},
        {"/home/a/photo.JPEG", "/home/a/photo.gif"},
        {"/home/a/archive.tar.png", "/home/a/archive.tar.gif"},
        {"/home/a/portrait", "/home/a/portrait.gif"},
        {"/home/a/trailing.", "/home/a/trailing.gif"},
        {"/home/a/.hidden", "/home/a/.hidden.gif"},  // a leading dot begins no extension
        {"/home/a.b/portrait", "/home/a.b/portrait.gif"},
        {"/home/a/earlier.gif", "/home/a/earlier.gif"},
        {"/home/a/EARLIER.Gif", "/home/a/EARLIER.Gif"},
        {"/home/a/sheet.gifs", "/home/a/sheet.gif"},
        {"relative.bmp", "relative.gif"},
    };
    for (const auto& [picture, proposed] : cases) EXPECT_EQ(proposedSaveName(picture), proposed) << picture;
}

TEST(FramesLock, OneHolderAtATimeMadePrivateAndNeverThroughALink) {
    const testfiles::ScratchFolder scratch("vantrel-lock");
    const std::string folder = scratch.path().string();
    {
        FramesLock first(folder);
        FramesLock second(folder);  // another open file: as another process would have it
        EXPECT_EQ(first.tryTake(), FramesLock::Attempt::Held);
        EXPECT_EQ(second.tryTake(), FramesLock::Attempt::Busy);
        EXPECT_EQ(first.tryTake(), FramesLock::Attempt::Held);  // held already
        first.release();
        EXPECT_EQ(second.tryTake(), FramesLock::Attempt::Held);
        EXPECT_FALSE(first.held());
    }
    // Gone with its holder: a new one takes it at once.
    EXPECT_EQ(FramesLock(folder).tryTake(), FramesLock::Attempt::Held);
    const fs::path lockFile = scratch.path() / std::string(kFramesLockFile);
    EXPECT_EQ(fs::status(lockFile).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // No folder, or a link planted in the lock file's place: the lock cannot be had, and
    // nothing is made through the link.
    FramesLock missing((scratch.path() / "missing").string());
    EXPECT_EQ(missing.tryTake(), FramesLock::Attempt::Unusable);
    EXPECT_EQ(missing.error(), ENOENT);
    const fs::path linked = scratch.path() / "linked";
    fs::create_directory(linked);
    fs::create_symlink(scratch.path() / "target", linked / std::string(kFramesLockFile));
    FramesLock throughLink(linked.string());
    EXPECT_EQ(throughLink.tryTake(), FramesLock::Attempt::Unusable);
    EXPECT_FALSE(fs::exists(scratch.path() / "target"));
}

TEST(FramesLock, TheBatchCommandWaitsForItsFramesFolder) {
    const testfiles::ScratchFolder scratch("vantrel-lock");
    const fs::path frames = scratch.path() / "frames";
    fs::create_directory(frames);
    const std::string avatar = (scratch.path() / "avatar.bmp").string();
    clitest::writeFile(avatar, picture::encodeBmp24(avatartest::markedPicture(40, 50)));

    std::optional<FramesLock> window(std::in_place, frames.string());
    ASSERT_EQ(window->tryTake(), FramesLock::Attempt::Held);
    std::atomic<bool> done = false;
    clitest::RunResult run;
    std::thread batch([&] {
        run = clitest::runCli({"make", "--quiet", "--frames-dir", frames.string(), avatar, "-o",
                               (scratch.path() / "out.gif").string()});
        done = true;
    });
    std::this_thread::sleep_for(500ms);
    const bool waited = !done && !fs::exists(frames / "1.bmp");
    window.reset();
    batch.join();
    EXPECT_TRUE(waited);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(frames / "30.bmp"));
}

}  // namespace
}  // namespace vantrel::avatar
