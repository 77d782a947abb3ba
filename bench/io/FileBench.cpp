// Whole-file reads and safe writes at the composer's sizes: a 144 x 144 frame file
// (62 KiB), a 2560 x 1600 one (11.7 MiB), and the GIF of the latter (2.7 MiB). Beside
// them, the two ways these were once made faster on the worker pool, to weigh them:
// reading a large file in pieces of 1 MiB side by side, and giving the replaced file's
// last descriptor to a worker to close. The files are in the page cache, as the frames
// that the save command has just written are.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "gif/Parallel.h"
#include "io/ReadFile.h"
#include "io/SafeWrite.h"

namespace {

using namespace vantrel;

constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

std::size_t sizeOf(int which) {
    switch (which) {
        case 0:
            return 62262;  // 144 x 144 BMP
        case 1:
            return 12288054;  // 2560 x 1600 BMP
        default:
            return 2834192;  // its GIF
    }
}

std::string folder() {
    static const std::string made = [] {
        char pattern[] = "/tmp/vantrel-io-bench-XXXXXX";
        return std::string(::mkdtemp(pattern) ? pattern : "/tmp");
    }();
    return made;
}

std::string fileOf(std::size_t size) {
    const std::string path = folder() + "/" + std::to_string(size) + ".bin";
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
    std::string error;
    if (!io::writeFileSafely(path, bytes, error)) std::abort();
    return path;
}

void BM_ReadWhole(benchmark::State& state) {
    const std::size_t size = sizeOf(static_cast<int>(state.range(0)));
    const std::string path = fileOf(size);
    for (auto _ : state) {
        io::FileContents contents;  // fresh memory every time, as a first read has
        io::ReadError error;
        if (!io::readWholeFile(path, std::uint64_t{1} << 30, io::Streams::Refuse, contents, error))
            std::abort();
        benchmark::DoNotOptimize(contents.bytes().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// The removed way: pieces of 1 MiB read with pread by the pool's workers and the caller.
void BM_ReadInPieces(benchmark::State& state) {
    const std::size_t size = sizeOf(static_cast<int>(state.range(0)));
    const std::string path = fileOf(size);
    gif::WorkerPool& pool = gif::sharedWorkers();
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        auto* block = static_cast<std::uint8_t*>(std::malloc(size));
        const std::size_t pieces = (size + kPieceBytes - 1) / kPieceBytes;
        pool.runParts(
            pieces, static_cast<int>(std::min<std::size_t>(pieces - 1, pool.maxThreads())),
            [&](std::size_t piece) {
                const std::size_t from = piece * kPieceBytes;
                const std::size_t want = std::min(kPieceBytes, size - from);
                if (::pread(fd, block + from, want, static_cast<off_t>(from)) != static_cast<ssize_t>(want))
                    std::abort();
            });
        benchmark::DoNotOptimize(block);
        std::free(block);
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// A save over an existing file, as the save command's second save is: the replaced file's
// memory goes when its last descriptor closes, here on the caller.
void BM_SafeWriteOverOld(benchmark::State& state) {
    const std::size_t size = sizeOf(static_cast<int>(state.range(0)));
    const std::string path = fileOf(size);
    const Bytes bytes(size, 0x5A);
    for (auto _ : state) {
        std::string error;
        if (!io::writeFileSafely(path, bytes, error)) std::abort();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// The removed way: the same, with the replaced file's last descriptor closed by a worker.
void BM_SafeWriteCloseAside(benchmark::State& state) {
    const std::size_t size = sizeOf(static_cast<int>(state.range(0)));
    const std::string path = fileOf(size);
    const Bytes bytes(size, 0x5A);
    gif::WorkerPool& pool = gif::sharedWorkers();
    for (auto _ : state) {
        const int old = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        std::string error;
        if (!io::writeFileSafely(path, bytes, error)) std::abort();
        if (!pool.post([old] { ::close(old); })) ::close(old);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

BENCHMARK(BM_ReadWhole)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ReadInPieces)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SafeWriteOverOld)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SafeWriteCloseAside)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
