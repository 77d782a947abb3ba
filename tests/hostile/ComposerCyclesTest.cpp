// A hundred GifMaker create/add/save/clear cycles in one process: nothing leaks (the
// sanitizer build's LeakSanitizer looks at the end), and the resident size after cycle
// 100 is not above its size after cycle 10 by more than a small margin.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ProcessMemory.h"
#include "TestFiles.h"
#include "cli/CliHarness.h"
#include "gif/GifMaker.h"
#include "gif/OutputSink.h"

namespace vantrel::hostile {
namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 30;
constexpr int kSide = 144;
constexpr int kCycles = 100;
constexpr int kSettledCycle = 10;
// Allocator caches and page granularity move the resident size by a little; a leak of one
// frame's palette image per cycle (20 KiB) would add about 1.8 MiB over ninety cycles,
// one of its 24-bit pictures 5.4 MiB. Under AddressSanitizer its own records (stack
// traces, one per thread the composer starts) grow by about 0.6 MiB over the run, and
// LeakSanitizer is the finer check there.
std::uint64_t margin() {
    return (leakCheckAvailable() ? std::uint64_t{2} : std::uint64_t{1}) << 20;
}

// Thirty frames as the save command makes them: 144 x 144, 24 bits, each with colours of
// its own, so that every frame gets a palette of its own and the LZW tables fill.
std::vector<Bytes> makeFrames() {
    std::vector<Bytes> frames;
    for (int i = 0; i < kFrames; ++i) {
        frames.push_back(clitest::makeBmp24(kSide, kSide, [i](int x, int y) {
            const auto mix = static_cast<std::uint32_t>((x * 7 + i) ^ (y * 13) ^ (x * y));
            return clitest::Rgb{static_cast<std::uint8_t>(mix * 3), static_cast<std::uint8_t>(x + i * 8),
                                static_cast<std::uint8_t>(y * 2 - i)};
        }));
    }
    return frames;
}

TEST(ComposerCycles, AHundredCyclesNeitherLeakNorGrow) {
    const std::vector<Bytes> frames = makeFrames();
    const testfiles::ScratchFolder scratch("vantrel-cycles");
    const fs::path& dir = scratch.path();
    const std::string framePath = (dir / "frame.bmp").string();
    clitest::writeFile(framePath, frames.front());
    const std::string gifPath = (dir / "out.gif").string();
    const Bytes notAPicture(200, 0x5A);

    std::uint64_t settled = 0;
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        gif::GifMaker maker;
        gif::AnimationInfo animation;
        animation.exposition = "cycle " + std::to_string(cycle);
        ASSERT_TRUE(maker.Create(animation));
        gif::FrameInfo frame;
        frame.DelayTime = 10;
        frame.Dithering = cycle % 2 == 0;  // both conversions, in turn
        for (int i = 0; i < kFrames; ++i) {
            if (i + 1 == kFrames) frame.DelayTime = 0;
            ASSERT_TRUE(maker.AddFrame(frame, std::nullopt, ByteView(frames[i]))) << maker.GetError();
        }
        // The failure paths and the other source take and release memory too.
        ASSERT_FALSE(maker.AddFrame(frame, std::nullopt, ByteView(notAPicture)));
        ASSERT_FALSE(maker.AddFrame(frame, (dir / "missing.bmp").string()));
        ASSERT_TRUE(maker.AddFrame(frame, framePath));
        ASSERT_TRUE(maker.SaveGif(gifPath)) << maker.GetError();
        gif::MemorySink sink;
        ASSERT_TRUE(maker.WriteGif(sink));
        ASSERT_EQ(sink.bytes(), clitest::readFile(gifPath));
        if (cycle % 10 == 0) maker.Reset();
        maker.Clear();

        // What is freed goes back to the system (the sanitizer's quarantine too), so that
        // the resident size counts what is still held.
        releaseFreeMemory();
        if (cycle == kSettledCycle) settled = residentBytes();
    }
    const std::uint64_t last = residentBytes();
    EXPECT_LE(last, settled + margin()) << "resident after cycle " << kSettledCycle << ": " << settled
                                        << " bytes; after cycle " << kCycles << ": " << last << " bytes";
    EXPECT_EQ(leakCheck(), 0) << "LeakSanitizer found leaks (reported above)";
}

}  // namespace
}  // namespace vantrel::hostile
