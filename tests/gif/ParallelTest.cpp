// GifMaker spreads its work over threads (frames converted while the caller goes on,
// images encoded several at a time, large frames split in bands): the stream must be the
// one that the same steps give one after another, whatever the timing.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "GifTestSupport.h"
#include "gif/FrameConversion.h"
#include "gif/GifMaker.h"
#include "gif/Parallel.h"
#include "gif/StreamWriter.h"
#include "io/ErrorText.h"
#include "io/SafeWrite.h"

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
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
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

// Runs `work` in a child made by fork(), which is killed when it has not ended within
// `seconds`: work that hangs fails the test instead of stopping the run. True when the
// child ended of itself and `work` returned true. Under ThreadSanitizer, which starts no
// threads in a child of a threaded process, `work` runs here, and a hang is left to the
// test's time limit.
bool succeedsInChild(const std::function<bool()>& work, unsigned seconds) {
    if (kThreadSanitizer) return work();
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::alarm(seconds);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) ADD_FAILURE() << "the child did not finish";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
        // Image data encoded ahead, on the workers, is what the writer encodes itself; a
        // frame encoded ahead keeps nothing else of its pixels.
        std::size_t encodedAhead = 0;
        ASSERT_EQ(maker.state()->frames.size(), expected.frames.size());
        for (std::size_t i = 0; i < expected.frames.size(); ++i) {
            const Frame& kept = maker.state()->frames[i];
            if (kept.encoded.data.empty()) continue;
            ++encodedAhead;
            EXPECT_EQ(kept.encoded.interlaced, interlace);
            EXPECT_TRUE(kept.image.indices.empty());
            MemorySink fresh;
            ASSERT_TRUE(encodeImageData(expected.frames[i].image, interlace, fresh));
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

// A write that fails while the images are still being encoded on the workers fails the
// save with the system's description, and the frames stay.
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
    // AddressSanitizer's allocator (clang 14) does not lock itself around fork(): a child
    // made while one of the parent's workers is freeing the last task's memory inherits the
    // allocator's lock held, and its first thread waits on it for good. The ordinary build
    // runs this test.
    if (kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer's allocator is not safe across fork() in a threaded process";
    const Bytes bmp = makeBmp24(frame(2, 100, 80));
    GifMaker parent;
    ASSERT_TRUE(parent.Create(AnimationInfo{}));
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(parent.AddFrame(FrameInfo{}, std::nullopt, ByteView(bmp)));
    MemorySink expected;
    ASSERT_TRUE(parent.WriteGif(expected));

    // A child left waiting for threads it does not have would never end: it gets a minute.
    EXPECT_TRUE(succeedsInChild(
        [&] {
            GifMaker maker;
            bool ok = maker.Create(AnimationInfo{});
            for (int i = 0; i < 8; ++i) ok = ok && maker.AddFrame(FrameInfo{}, std::nullopt, ByteView(bmp));
            MemorySink sink;
            return ok && maker.WriteGif(sink) && sink.bytes() == expected.bytes();
        },
        60));
}

// An animation of `frames` frames of noise, which packs worst: the stream of each frame
// fills more than one 64 KiB buffer of the file sink. None is encoded ahead.
ComposerState noiseAnimation(int frames, int width, int height) {
    ComposerState state;
    state.logicalWidth = static_cast<std::uint16_t>(width);
    state.logicalHeight = static_cast<std::uint16_t>(height);
    std::mt19937 random(7);
    for (int i = 0; i < frames; ++i) {
        Frame frame;
        frame.image.width = width;
        frame.image.height = height;
        frame.image.indices.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (auto& index : frame.image.indices) index = static_cast<std::uint8_t>(random());
        state.frames.push_back(std::move(frame));
    }
    return state;
}

Bytes fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A save, as GifMaker::SaveGif makes it: the stream encoded and written with `pool`.
bool save(const ComposerState& state, const std::string& path, WorkerPool& pool) {
    const auto write = [&](OutputSink& sink) { return writeGifStream(state, sink, &pool); };
    const io::Failure failed = io::writeFileSafely(path, write);
    if (failed) std::fprintf(stderr, "%s: %s\n", path.c_str(), io::englishText(*failed).c_str());
    return !failed;
}

std::string temporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-parallel-test-XXXXXX").string();
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

// More saves side by side than the shared pool has threads, each with more frames than
// are encoded ahead at a time: the encoding of the images of all of them share the pool's
// threads, and every save ends with the bytes of a save without threads.
TEST(Parallel, SavesSideBySideOutnumberingTheWorkersAllFinish) {
    const int workers = sharedWorkers().maxThreads();
    const ComposerState state = noiseAnimation(2 * std::max(1, workers) + 4, 256, 256);
    MemorySink expected;
    ASSERT_TRUE(writeGifStream(state, expected, nullptr));
    const std::string folder = temporaryFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(succeedsInChild(
        [&] {
            const int savers = workers + 4;
            std::vector<std::thread> threads;
            std::atomic<int> good{0};
            for (int saver = 0; saver < savers; ++saver) {
                threads.emplace_back([&, saver] {
                    const std::string path = folder + "/" + std::to_string(saver) + ".gif";
                    if (save(state, path, sharedWorkers()) && fileBytes(path) == expected.bytes()) ++good;
                });
            }
            for (std::thread& thread : threads) thread.join();
            return good == savers;
        },
        240));
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// A save that finds a single thread of its pool free (the others busy, or never started)
// still ends: the encoding of the images takes turns on it.
TEST(Parallel, ASaveWithOneFreeWorkerFinishes) {
    const ComposerState state = noiseAnimation(12, 256, 256);
    MemorySink expected;
    ASSERT_TRUE(writeGifStream(state, expected, nullptr));
    const std::string folder = temporaryFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(succeedsInChild(
        [&] {
            std::mutex mutex;
            std::condition_variable changed;
            bool busy = false;
            bool saved = false;
            WorkerPool pool(2);
            // The first thread is kept busy until the save is over.
            if (!pool.post([&] {
                    std::unique_lock lock(mutex);
                    busy = true;
                    changed.notify_all();
                    changed.wait(lock, [&] { return saved; });
                }))
                return false;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return busy; });
            }
            const std::string path = folder + "/one.gif";
            const bool ok = save(state, path, pool) && fileBytes(path) == expected.bytes();
            {
                const std::lock_guard lock(mutex);
                saved = true;
            }
            changed.notify_all();
            return ok;
        },
        240));
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// Tasks posted while a thread is being started never make the pool start more threads
// than its maximum.
TEST(Parallel, APoolStartsNoMoreThreadsThanItsMaximum) {
    for (int round = 0; round < 20; ++round) {
        std::mutex mutex;
        std::condition_variable open;
        bool opened = false;
        std::set<std::thread::id> threads;
        {
            WorkerPool pool(2);
            // Every task holds its thread until all are posted: each thread seen is one
            // started. Posted some microseconds apart, some while a thread is starting.
            for (int task = 0; task < 8; ++task) {
                ASSERT_TRUE(pool.post([&] {
                    std::unique_lock lock(mutex);
                    threads.insert(std::this_thread::get_id());
                    open.wait(lock, [&] { return opened; });
                }));
                std::this_thread::sleep_for(std::chrono::microseconds(5 * (round % 10)));
            }
            {
                const std::lock_guard lock(mutex);
                opened = true;
            }
            open.notify_all();
        }  // the pool's end waits for every task
        EXPECT_LE(threads.size(), 2u) << "round " << round;
    }
}

// The posted tasks' queue keeps them first in, first out while it grows around its end,
// and drops only the one just pushed.
TEST(Parallel, TheTaskQueueKeepsItsOrderAsItGrows) {
    TaskQueue queue;
    std::vector<int> ran;
    int next = 0;
    int expected = 0;
    // Pushes and pops in uneven turns, so that growth finds the tasks wrapped around.
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < round % 7 + 2; ++i) {
            const int value = next++;
            queue.push([&ran, value] { ran.push_back(value); });
        }
        for (int i = 0; i < round % 5 + 1 && !queue.empty(); ++i) queue.pop()();
    }
    queue.push([&ran] { ran.push_back(-1); });
    queue.dropLast();
    while (!queue.empty()) queue.pop()();
    ASSERT_EQ(ran.size(), static_cast<std::size_t>(next));
    for (const int value : ran) EXPECT_EQ(value, expected++);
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
