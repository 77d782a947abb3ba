// Scaling a 12-megapixel photo into the avatar rectangle, and one frame's drawing as the
// save command does it (background, avatar, badge, snapshot).

#include <benchmark/benchmark.h>

#include <cstdint>

#include "picture/BmpEncoder.h"
#include "picture/Canvas.h"
#include "picture/Scale.h"

namespace {

using namespace vantrel::picture;

// A photo-like 4000 x 3000 picture: smooth gradients with some fine texture, so no step of
// the scaler is skipped by accident.
const Image& photo(Coverage coverage = Coverage::None) {
    static const Image opaque = [] {
        Image image = *Image::create(4000, 3000);
        for (int y = 0; y < image.height(); ++y) {
            std::uint8_t* row = image.row(y);
            for (int x = 0; x < image.width(); ++x) {
                row[x * 3 + 0] = static_cast<std::uint8_t>(x / 16 + y / 12);
                row[x * 3 + 1] = static_cast<std::uint8_t>(y / 12 + ((x * 7 + y * 3) & 15));
                row[x * 3 + 2] = static_cast<std::uint8_t>(x / 16 ^ y / 12);
            }
        }
        return image;
    }();
    static const Image covered = [] {
        Image image = opaque;
        image.addCoverage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.coverageRow(y)[x] = static_cast<std::uint8_t>(x + y);
        return image;
    }();
    return coverage == Coverage::Present ? covered : opaque;
}

void scaleTo(benchmark::State& state, ScaleFilter filter, Coverage coverage) {
    const Image& source = photo(coverage);
    const int size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto scaled = scaleImage(source, size, size, filter);
        benchmark::DoNotOptimize(scaled);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{source.width()} * source.height());
}

void BM_Halftone4000x3000(benchmark::State& state) {
    scaleTo(state, ScaleFilter::Halftone, Coverage::None);
}
void BM_Halftone4000x3000Coverage(benchmark::State& state) {
    scaleTo(state, ScaleFilter::Halftone, Coverage::Present);
}
void BM_KeepOrDrop4000x3000(benchmark::State& state) {
    scaleTo(state, ScaleFilter::KeepOrDrop, Coverage::None);
}
BENCHMARK(BM_Halftone4000x3000)->Arg(142)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Halftone4000x3000Coverage)->Arg(142)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeepOrDrop4000x3000)->Arg(142)->Unit(benchmark::kMillisecond);

// Enlarging a small picture: the badge's direction, but big enough to measure.
void BM_HalftoneEnlarge(benchmark::State& state) {
    static const Image small = [] {
        Image image = *Image::create(100, 60);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x) image.pixel(x, y)[1] = static_cast<std::uint8_t>(x * y);
        return image;
    }();
    for (auto _ : state) {
        auto scaled = scaleImage(small, 1420, 1420, ScaleFilter::Halftone);
        benchmark::DoNotOptimize(scaled);
    }
}
BENCHMARK(BM_HalftoneEnlarge)->Unit(benchmark::kMillisecond);

// Thirty frames of the save command with the photo as avatar: the avatar is scaled once
// and then comes from the picture's cached copy.
void BM_SaveCommandThirtyFrames(benchmark::State& state) {
    Image frame = *Image::create(144, 144);
    for (int i = 0; i < 144 * 144 * 3; ++i) frame.data()[i] = static_cast<std::uint8_t>(i * 31);
    const vantrel::Bytes background = encodeBmp24(frame);
    const Image badge = *Image::create(27, 15);
    for (auto _ : state) {
        Picture avatar(photo());
        Canvas canvas(144, 144);
        for (int i = 0; i < 30; ++i) {
            canvas.erase();
            canvas.setBackgroundPicture(background);
            canvas.drawPicture(avatar, 1, 1, 142, 142, CopyMode::Copy);
            canvas.drawPicture(badge, 111, 9, 27, 15, CopyMode::Copy);
            auto bytes = canvas.snapshot();
            benchmark::DoNotOptimize(bytes);
        }
    }
}
BENCHMARK(BM_SaveCommandThirtyFrames)->Unit(benchmark::kMillisecond);

}  // namespace
