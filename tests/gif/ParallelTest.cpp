// GifMaker spreads its work over threads (frames converted while the caller goes on,
// images encoded several at a time, large frames split in bands): the stream must be the
// one that the same steps give one after another, whatever the timing.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "GifTestSupport.h"
#include "gif/FrameConversion.h"
#include "gif/GifMaker.h"
#include "gif/Parallel.h"
#include "gif/StreamWriter.h"

namespace vantrel::gif {
namespace {

#if defined(__SANITIZE_THREAD__)
#define VANTREL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VANTREL_THREAD_SANITIZER 1
#endif
#endif
#if defined(VANTREL_THREAD_SANITIZER)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

using giftest::makeBmp24;
using giftest::makeImage;
using giftest::Rgb;

// Photo-like frames of some thousands of colours, each a little different.
picture::Image frame(int index, int width, int height) {
    std::mt19937 random(static_cast<std::uint32_t>(index));
    return makeImage(width, height, [&](int x, int y) {
        const auto noise = [&] { return static_cast<int>(random() % 24); };
        return Rgb{static_cast<std::uint8_t>((x * 200 / width + noise() + index * 7) & 0xFF),
                   static_cast<std::uint8_t>((y * 180 / height + noise()) & 0xFF),
                   static_cast<std::uint8_t>((x + y + noise() + index * 13) & 0xFF)};
    });
}

// The stream written with no threads at all from frames converted one by one.
Bytes sequentialStream(const ComposerState& state) {
    MemorySink sink;
    EXPECT_TRUE(writeGifStream(state, sink, nullptr));
    return sink.take();
}

TEST(Parallel, ManyFramesGiveTheStreamOfOneAtATime) {
    for (const bool interlace : {false, true}) {
        SCOPED_TRACE(interlace ? "interlaced" : "progressive");
        AnimationInfo animation;
        animation.Interlace = interlace;
        GifMaker maker;
        ASSERT_TRUE(maker.Create(animation));
        ComposerState expected;
        expected.interlace = interlace;
        constexpr int kFrames = 45;
        for (int i = 0; i < kFrames; ++i) {
            const int width = 40 + (i * 37) % 150;
            const int height = 30 + (i * 53) % 120;
            const picture::Image picture = frame(i, width, height);
            FrameInfo info;
            info.DelayTime = static_cast<std::int16_t>(i);
            info.Dithering = i % 5 == 3;
            // Data that the caller overwrites as soon as AddFrame has returned.
            Bytes bmp = makeBmp24(picture);
            ASSERT_TRUE(maker.AddFrame(info, std::nullopt, ByteView(bmp)));
            std::fill(bmp.begin(), bmp.end(), std::uint8_t{0x55});
            if (i % 9 == 4) {
                EXPECT_FALSE(maker.AddFrame(info, std::nullopt, Bytes(60, 1)));  // in between: no frame
            }

            std::optional<PaletteImage> image =
                info.Dithering ? convertDithered(picture) : convertPopular(picture);
            ASSERT_TRUE(image);
            FrameRecord record;
            record.delay = static_cast<std::uint16_t>(i);
            expected.frames.push_back(Frame{record, std::move(*image)});
        }
        expected.logicalWidth = static_cast<std::uint16_t>(expected.frames.front().image.width);
        expected.logicalHeight = static_cast<std::uint16_t>(expected.frames.front().image.height);

        EXPECT_EQ(maker.frameCount(), static_cast<std::size_t>(kFrames));
        MemorySink sink;
        ASSERT_TRUE(maker.WriteGif(sink));
        EXPECT_TRUE(sink.bytes() == sequentialStream(expected)) << "frames or their order differ";
        // Image data encoded ahead, on the workers, is what the writer encodes itself.
        std::size_t encodedAhead = 0;
        for (const Frame& kept : maker.state()->frames) {
            if (kept.encoded.data.empty()) continue;
            ++encodedAhead;
            EXPECT_EQ(kept.encoded.interlaced, interlace);
            MemorySink fresh;
            ASSERT_TRUE(encodeImageData(kept.image, interlace, fresh));
            EXPECT_TRUE(kept.encoded.data == fresh.bytes());
        }
        EXPECT_GT(encodedAhead, 0u);
        giftest::DecodedGif gif(sink.bytes());
        ASSERT_TRUE(gif.ok());
        EXPECT_EQ(gif->ImageCount, kFrames);
    }
}

// A large frame is counted and mapped in bands by several threads; the result is the one
// of a single thread, for a picture with more keys than the palette holds.
TEST(Parallel, ALargeFrameSplitInBandsIsConvertedAsByOneThread) {
    const picture::Image picture = frame(3, 1031, 613);
    for (const Reduction reduction : {Reduction::PopularColours, Reduction::OrderedDithering}) {
        SCOPED_TRACE(reduction == Reduction::PopularColours ? "popular colours" : "dithering");
        ASSERT_TRUE(PreparedConversion::wantsThreads(picture.width(), picture.height()));
        auto one = PreparedConversion::prepare(picture.width(), picture.height(), reduction);
        auto many = PreparedConversion::prepare(picture.width(), picture.height(), reduction);
        ASSERT_TRUE(one && many);
        one->run(picture::viewOf(picture), Threads::One, nullptr);
        WorkerPool pool(5);
        many->run(picture::viewOf(picture), Threads::AsWorthwhile, &pool);
        const PaletteImage a = one->take();
        const PaletteImage b = many->take();
        EXPECT_TRUE(a.colours == b.colours);
        EXPECT_TRUE(a.indices == b.indices);
    }
}

// Reset, a second Create, Clear and the end of the object while conversions may still be
// running: nothing of the dropped frames remains, and nothing is left running.
TEST(Parallel, FramesInFlightAreDroppedSafely) {
    const Bytes bmp = makeBmp24(frame(1, 120, 90));
    for (int ending = 0; ending < 4; ++ending) {
        SCOPED_TRACE(ending);
        GifMaker maker;
        ASSERT_TRUE(maker.Create(AnimationInfo{}));
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(maker.AddFrame(FrameInfo{}, std::nullopt, ByteView(bmp)));
        if (ending == 0) maker.Reset();
        if (ending == 1) {
            ASSERT_TRUE(maker.Create(AnimationInfo{}));
        }
        if (ending == 2) maker.Clear();
        if (ending == 3) continue;  // the destructor waits
        EXPECT_EQ(maker.frameCount(), 0u);
        if (maker.isCreated()) {
            ASSERT_TRUE(maker.AddFrame(FrameInfo{}, std::nullopt, ByteView(bmp)));
            EXPECT_EQ(maker.frameCount(), 1u);
            EXPECT_EQ(maker.state()->logicalWidth, 120) << "the next frame is the first again";
        }
    }
}

// The file is written by a worker while the stream is still being made: a write that
// fails there fails the save with the system's description, and the frames stay.
TEST(Parallel, AWriteFailingBehindTheEncoderFailsTheSave) {
    GifMaker maker;
    ASSERT_TRUE(maker.Create(AnimationInfo{}));
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(maker.AddFrame(FrameInfo{}, std::nullopt, makeBmp24(frame(i, 300, 200))));
    }
    EXPECT_FALSE(maker.SaveGif("/dev/full"));
    EXPECT_EQ(maker.GetError(), std::strerror(ENOSPC));
    EXPECT_EQ(maker.frameCount(), 6u);
    EXPECT_TRUE(maker.SaveGif("/dev/null"));
}

// A child made by fork() has none of its parent's worker threads, and still composes.
TEST(Parallel, AForkedChildComposesWithThreadsOfItsOwn) {
    if (kThreadSanitizer)
        GTEST_SKIP() << "ThreadSanitizer does not start threads in a child of a threaded process";
    const Bytes bmp = makeBmp24(frame(2, 100, 80));
    GifMaker parent;
    ASSERT_TRUE(parent.Create(AnimationInfo{}));
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(parent.AddFrame(FrameInfo{}, std::nullopt, ByteView(bmp)));
    MemorySink expected;
    ASSERT_TRUE(parent.WriteGif(expected));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        GifMaker maker;
        bool ok = maker.Create(AnimationInfo{});
        for (int i = 0; i < 8; ++i) ok = ok && maker.AddFrame(FrameInfo{}, std::nullopt, ByteView(bmp));
        MemorySink sink;
        ok = ok && maker.WriteGif(sink) && sink.bytes() == expected.bytes();
        ::_exit(ok ? 0 : 1);
    }
    // A child left waiting for threads it does not have would never end: it gets a minute.
    int status = 0;
    pid_t ended = 0;
    for (int tenth = 0; tenth < 600 && (ended = ::waitpid(child, &status, WNOHANG)) == 0; ++tenth) {
        ::usleep(100000);
    }
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the child did not finish";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The parts of a job all run exactly once, with or without helpers.
TEST(Parallel, EveryPartRunsOnce) {
    WorkerPool pool(3);
    for (const int helpers : {0, 1, 3, 8}) {
        std::vector<int> runs(1000, 0);
        pool.runParts(runs.size(), helpers, [&](std::size_t part) { ++runs[part]; });
        EXPECT_EQ(std::count(runs.begin(), runs.end(), 1), 1000) << helpers;
    }
    WorkerPool none(0);
    std::vector<int> runs(10, 0);
    none.runParts(runs.size(), 4, [&](std::size_t part) { ++runs[part]; });
    EXPECT_EQ(std::count(runs.begin(), runs.end(), 1), 10) << "without workers the caller does all";
    EXPECT_FALSE(none.post([] {}));
}

}  // namespace
}  // namespace vantrel::gif
