// A hundred avatars through the batch path in one process (the canvas frames of
// `vantrel-cli make`, then the composer as the assembly drives it, to memory): nothing
// leaks (the sanitizer build's LeakSanitizer looks at the end), and the resident size
// after avatar 100 is not above its size after avatar 10 by more than a small margin.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ProcessMemory.h"
#include "avatar/Animation.h"
#include "avatar/CanvasFrames.h"
#include "avatar/FrameScript.h"
#include "cli/CliHarness.h"
#include "gif/GifMaker.h"
#include "gif/OutputSink.h"
#include "picture/Decode.h"

namespace vantrel::hostile {
namespace {

constexpr int kAvatars = 100;
constexpr int kSettledAvatar = 10;

// As for the composer cycles: a leak of one frame's snapshot per avatar (62 KiB) would add
// about 5 MiB over ninety avatars.
std::uint64_t margin() {
    return (leakCheckAvailable() ? std::uint64_t{2} : std::uint64_t{1}) << 20;
}

// Avatar `n`: a picture of a size and colours of its own, so every run scales afresh.
picture::Picture avatarPicture(int n) {
    const int width = 120 + n * 3;
    const int height = 90 + (n * 7) % 80;
    const Bytes file = clitest::makeBmp24(width, height, [n](int x, int y) {
        return clitest::Rgb{static_cast<std::uint8_t>(x * 2 + n), static_cast<std::uint8_t>(y * 3),
                            static_cast<std::uint8_t>((x ^ y) + n * 5)};
    });
    return picture::Picture(*picture::decodePicture(file));
}

TEST(BatchCycles, AHundredAvatarsNeitherLeakNorGrow) {
    std::uint64_t settled = 0;
    for (int n = 1; n <= kAvatars; ++n) {
        picture::Picture avatar = avatarPicture(n);
        std::vector<std::string> missing;
        const std::vector<Bytes> frames = avatar::renderFramesOnCanvas(
            VANTREL_OUT_DIR, avatar, [&](const avatar::MissingArtwork& m) { missing.push_back(m.path); });
        ASSERT_TRUE(missing.empty()) << missing.front();
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(avatar::kFrameCount));

        gif::GifMaker maker;
        avatar::composeAnimation(maker, avatar::AnimationSettings{}, frames.size(),
                                 [&](gif::GifMaker& gif, const gif::FrameInfo& frame, std::size_t i) {
                                     ASSERT_TRUE(gif.AddFrame(frame, std::nullopt, ByteView(frames[i - 1])))
                                         << gif.GetError();
                                 });
        gif::MemorySink sink;
        ASSERT_TRUE(maker.WriteGif(sink)) << maker.GetError();
        ASSERT_EQ(maker.frameCount(), frames.size());
        maker.Clear();

        releaseFreeMemory();
        if (n == kSettledAvatar) settled = residentBytes();
    }
    const std::uint64_t last = residentBytes();
    EXPECT_LE(last, settled + margin()) << "resident after avatar " << kSettledAvatar << ": " << settled
                                        << " bytes; after avatar " << kAvatars << ": " << last << " bytes";
    EXPECT_EQ(leakCheck(), 0) << "LeakSanitizer found leaks (reported above)";
}

}  // namespace
}  // namespace vantrel::hostile
