// Whole-file reads and safe writes at the composer's sizes: a 144 x 144 frame file
// (62 KiB), a 2560 x 1600 one (11.7 MiB), and the GIF of the latter (2.7 MiB). Beside
// them, the ways these are made faster with the worker pool's help, to weigh them:
// reading a large file in pieces of 1 MiB side by side, and giving the replaced file's
// last descriptor to a worker to close. The files are in the page cache, as the frames
// that the save command has just written are.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "gif/Parallel.h"
#include "io/ReadFile.h"
#include "io/SafeWrite.h"
#include "picture/PictureRead.h"

namespace {

using namespace vantrel;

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
    if (io::writeFileSafely(path, bytes)) std::abort();
    return path;
}

// `pool` null: one read() after another; else pieces of 1 MiB side by side. Every read
// takes fresh memory from the system, as the first read of a large file in a process
// does (the batch command's case): see main() below.
void readPicture(benchmark::State& state, gif::WorkerPool* pool) {
    const std::size_t size = sizeOf(static_cast<int>(state.range(0)));
    const std::string path = fileOf(size);
    for (auto _ : state) {
        io::FileContents contents;
        std::optional<gif::PoolHelpers> helpers;
        if (pool != nullptr) helpers.emplace(*pool);
        if (picture::readPictureFile(path, contents, io::Streams::ReadToEnd, helpers ? &*helpers : nullptr))
            std::abort();
        benchmark::DoNotOptimize(contents.bytes().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_ReadWhole(benchmark::State& state) {
    readPicture(state, nullptr);
}

void BM_ReadInPieces(benchmark::State& state) {
    readPicture(state, &gif::sharedWorkers());
}

// A save over an existing file, as the save command's second save is: the replaced file's
// memory goes when its last descriptor closes, here on the caller.
void BM_SafeWriteOverOld(benchmark::State& state) {
    const std::size_t size = sizeOf(static_cast<int>(state.range(0)));
    const std::string path = fileOf(size);
    const Bytes bytes(size, 0x5A);
    for (auto _ : state) {
        if (io::writeFileSafely(path, bytes)) std::abort();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// The same, with the replaced file's last descriptor closed by a worker of the pool.
void BM_SafeWriteCloseAside(benchmark::State& state) {
    const std::size_t size = sizeOf(static_cast<int>(state.range(0)));
    const std::string path = fileOf(size);
    const Bytes bytes(size, 0x5A);
    gif::PoolHelpers helpers(gif::sharedWorkers());
    for (auto _ : state) {
        if (io::writeFileSafely(
                path, [&](io::OutputSink& sink) { return sink.write(bytes); }, io::LinkAtTarget::Replace,
                &helpers))
            std::abort();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

BENCHMARK(BM_ReadWhole)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ReadInPieces)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SafeWriteOverOld)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SafeWriteCloseAside)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // A fixed threshold: every large block is fresh memory from the system, instead of a
    // block that the allocator kept from the last iteration.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
