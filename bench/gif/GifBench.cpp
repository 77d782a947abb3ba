// The composer's hot pieces on photo-like frames of 144 x 144 (an avatar frame) and
// 2560 x 1600 (a large single picture). Work spread over threads is timed by the wall
// clock (UseRealTime). giflib's encoder runs on the same indices in the
// same binary, so the ratio of the LZW rows can be read off one run.

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "gif/FrameConversion.h"
#include "gif/GifMaker.h"
#include "gif/LzwEncoder.h"
#include "gif/Parallel.h"
#include "picture/BmpDecoder.h"
#include "picture/BmpView.h"
#include "picture/Image.h"

namespace {

using namespace vantrel;

// Smooth gradients and soft shapes plus sensor-like noise: thousands of distinct colours,
// long runs nowhere, as in a photograph.
picture::Image photoLike(int width, int height, std::uint32_t seed) {
    picture::Image image = *picture::Image::create(width, height);
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 6.0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width;
            const double v = static_cast<double>(y) / height;
            const double wave = std::sin(u * 9.0 + v * 4.0) * 40.0 + std::cos(v * 7.0 - u * 3.0) * 30.0;
            const auto channel = [&](double base) {
                return static_cast<std::uint8_t>(std::clamp(base + wave + noise(random), 0.0, 255.0));
            };
            std::uint8_t* p = image.pixel(x, y);
            p[0] = channel(60 + 120 * v);     // blue
            p[1] = channel(90 + 80 * u * v);  // green
            p[2] = channel(200 - 130 * u);    // red
        }
    }
    return image;
}

// Argument 0: the 144 x 144 frame, 1: the 2560 x 1600 one. Made once, before timing.
const picture::Image& picture(int which) {
    if (which == 0) {
        static const picture::Image small = photoLike(144, 144, 1);
        return small;
    }
    static const picture::Image large = photoLike(2560, 1600, 2);
    return large;
}

const gif::PaletteImage& indices(int which) {
    if (which == 0) {
        static const gif::PaletteImage small = *gif::convertPopular(picture(0));
        return small;
    }
    static const gif::PaletteImage large = *gif::convertPopular(picture(1));
    return large;
}

void setLabel(benchmark::State& state, int which) {
    const picture::Image& p = picture(which);
    state.SetLabel(std::to_string(p.width()) + "x" + std::to_string(p.height()));
    state.SetItemsProcessed(state.iterations() * p.width() * p.height());
}

// Counts the bytes and keeps none, so neither encoder pays for memory growth.
class CountingSink final : public gif::OutputSink {
public:
    bool write(ByteView bytes) override {
        m_count += bytes.size();
        return true;
    }
    vantrel::io::Error error() const override { return {}; }
    std::size_t count() const { return m_count; }

private:
    std::size_t m_count = 0;
};

void BM_LzwOurs(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const gif::PaletteImage& image = indices(which);
    std::size_t bytes = 0;
    for (auto _ : state) {
        CountingSink sink;
        gif::writeImageData(image.indices, sink);
        bytes = sink.count();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    setLabel(state, which);
}

int countWrite(GifFileType* gif, const GifByteType*, int length) {
    *static_cast<std::size_t*>(gif->UserData) += static_cast<std::size_t>(length);
    return length;
}

// giflib's encoder as an application drives it: screen, image descriptor, one
// EGifPutLine per row, into a memory output function.
void BM_LzwGiflib(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const gif::PaletteImage& image = indices(which);
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[i] = {image.colours[i].red, image.colours[i].green, image.colours[i].blue};
    std::vector<GifPixelType> row(static_cast<std::size_t>(image.width));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::size_t count = 0;
        int error = 0;
        GifFileType* gif = EGifOpen(&count, countWrite, &error);
        ColorMapObject* map = GifMakeMapObject(256, colours.data());
        EGifPutScreenDesc(gif, image.width, image.height, 8, 0, map);
        EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr);
        for (int y = 0; y < image.height; ++y) {
            const std::uint8_t* in = image.indices.data() + static_cast<std::size_t>(y) * image.width;
            std::copy(in, in + image.width, row.begin());
            EGifPutLine(gif, row.data(), image.width);
        }
        EGifCloseFile(gif, &error);
        GifFreeMapObject(map);
        bytes = count;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    setLabel(state, which);
}

void BM_ConvertPopular(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const picture::Image& source = picture(which);
    for (auto _ : state) benchmark::DoNotOptimize(gif::convertPopular(source));
    setLabel(state, which);
}

void BM_ConvertDithered(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const picture::Image& source = picture(which);
    for (auto _ : state) benchmark::DoNotOptimize(gif::convertDithered(source));
    setLabel(state, which);
}

// A 24-bit BMP frame file's bytes, bottom-up as the frame files are.
Bytes bmpOf(const picture::Image& p) {
    const std::size_t stride = (static_cast<std::size_t>(p.width()) * 3 + 3) & ~std::size_t{3};
    const std::size_t pixels = stride * static_cast<std::size_t>(p.height());
    Bytes bmp(54 + pixels, 0);
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(p.width()));
    put32(22, static_cast<std::uint32_t>(p.height()));
    bmp[26] = 1;
    bmp[28] = 24;
    for (int y = 0; y < p.height(); ++y)
        std::copy(p.row(p.height() - 1 - y), p.row(p.height() - 1 - y) + p.rowBytes(),
                  bmp.begin() + 54 + y * stride);
    return bmp;
}

// A frame file to a palette image: decoded into a picture first (0), or converted where
// its pixels lie (1), as AddFrame does for 24-bit BMP files.
void BM_FrameFromBmp(benchmark::State& state) {
    const Bytes bmp = bmpOf(picture(1));
    for (auto _ : state) {
        if (state.range(0) == 0) {
            const picture::Decoded decoded = picture::decodeBmp(bmp);
            benchmark::DoNotOptimize(gif::convertPopular(*decoded));
        } else {
            benchmark::DoNotOptimize(
                gif::convertFrame(*picture::viewBmp24(bmp), gif::Reduction::PopularColours));
        }
    }
    state.SetLabel(state.range(0) == 0 ? "decoded, 2560x1600" : "in place, 2560x1600");
}

// The large frame's conversion on one thread (0) or with its rows split among the
// process's workers (1).
void BM_ConvertLargeInBands(benchmark::State& state) {
    const picture::Image& source = picture(1);
    const gif::Threads threads = state.range(0) == 0 ? gif::Threads::One : gif::Threads::AsWorthwhile;
    for (auto _ : state) {
        auto conversion =
            gif::PreparedConversion::prepare(source.width(), source.height(), gif::Reduction::PopularColours);
        conversion->run(picture::viewOf(source), threads, &gif::sharedWorkers());
        benchmark::DoNotOptimize(conversion->take());
    }
    state.SetLabel(state.range(0) == 0 ? "one thread" : "bands");
}

// The save command's assembly without the file system: thirty 144 x 144 frames (BMP
// data decoded, converted, stored) and the whole stream written.
void BM_AssembleThirtyFrames(benchmark::State& state) {
    std::vector<Bytes> frames;
    for (int i = 0; i < 30; ++i) {
        const picture::Image p = photoLike(144, 144, 100 + i);
        Bytes bmp(54 + 144 * 144 * 3);
        const std::uint8_t header[54] = {'B', 'M', 0x36, 0xF3, 0, 0, 0, 0,   0, 0, 54, 0, 0, 0,  40,
                                         0,   0,   0,    144,  0, 0, 0, 144, 0, 0, 0,  1, 0, 24, 0};
        std::copy(std::begin(header), std::end(header), bmp.begin());
        for (int y = 0; y < 144; ++y)
            std::copy(p.row(143 - y), p.row(143 - y) + 144 * 3, bmp.begin() + 54 + y * 144 * 3);
        frames.push_back(std::move(bmp));
    }
    for (auto _ : state) {
        gif::GifMaker maker;
        maker.Create(gif::AnimationInfo{});
        gif::FrameInfo info;
        info.DelayTime = 10;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (i + 1 == frames.size()) info.DelayTime = 0;
            maker.AddFrame(info, std::nullopt, ByteView(frames[i]));
        }
        CountingSink sink;
        if (!maker.WriteGif(sink) || maker.frameCount() != 30) state.SkipWithError("assembly failed");
    }
    state.SetItemsProcessed(state.iterations() * 30);
}

}  // namespace

BENCHMARK(BM_LzwOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LzwGiflib)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertPopular)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertDithered)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameFromBmp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertLargeInBands)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AssembleThirtyFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
