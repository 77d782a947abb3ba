#include "gif/QuantizedConversion.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <unordered_map>

#include "gif/FrameConversion.h"
#include "gif/ImageQuantLibrary.h"

namespace vantrel::gif {

namespace {

constexpr int kPaletteColours = 255;  // index 0 stays free
constexpr std::uint8_t kOpaque = 255;
// libimagequant's speed, 1 (slowest, best) to 10. From 7 down it refines the palette
// (k-means passes, weighting by local contrast): on smooth photos about 1 dB more than at
// 8 (bench/quality.sh); below 6 it gains under 0.2 dB more for up to twice the time.
constexpr int kSpeed = 6;
// With error diffusion: libimagequant makes the map of edges its dithering follows only
// below speed 6 when it runs on one thread, as here. At 5 the thirty frames of an avatar
// come out 0.8 to 1.0 dB better against the exact frames and 0.1 to 0.7 KB smaller than at
// 6, for about 50 ms more (bench/quality.sh; at 4, 0.05 dB more for 25 ms more).
constexpr int kDitheringSpeed = 5;

// The library, once quantizeAnimation has loaded it.
const ImageQuantLibrary& liq() {
    return *imageQuantLibrary();
}

struct AttrDeleter {
    void operator()(liq_attr* attr) const { liq().liq_attr_destroy(attr); }
};
struct ImageDeleter {
    void operator()(liq_image* image) const { liq().liq_image_destroy(image); }
};
struct HistogramDeleter {
    void operator()(liq_histogram* histogram) const { liq().liq_histogram_destroy(histogram); }
};
struct ResultDeleter {
    void operator()(liq_result* result) const { liq().liq_result_destroy(result); }
};

// A failure of the quantizer's own, thrown from deep in the conversion and caught by
// quantizeAnimation, which gives it back as its result; it never leaves this file.
struct Refused {
    io::Error error;
};

void check(liq_error error) {
    if (error == LIQ_OK) return;
    if (error == LIQ_OUT_OF_MEMORY) throw std::bad_alloc();
    throw Refused{io::Error(io::Cause::ImageQuantFailed).with(std::to_string(static_cast<int>(error)))};
}

template <class T>
T* created(T* object) {
    if (object == nullptr) throw std::bad_alloc();
    return object;
}

// A colour as one number, red in the top byte, for maps keyed by colour.
std::uint32_t packed(const std::uint8_t* rgba) {
    return (std::uint32_t{rgba[0]} << 16) | (std::uint32_t{rgba[1]} << 8) | rgba[2];
}

// Calls visit(pixel offset) for every pixel of `frame` inside one of `areas`, each pixel once.
template <class Visit>
void forEachKeptPixel(const Frame& frame, const std::vector<picture::Rect>& areas, Visit&& visit) {
    const int width = frame.image.width;
    const int height = frame.image.height;
    std::vector<bool> seen;
    if (areas.size() > 1) seen.assign(frame.image.pixelCount(), false);
    for (const picture::Rect& area : areas) {
        const int left = std::max(0, area.left);
        const int top = std::max(0, area.top);
        const int right = std::min(width, area.left + std::max(0, area.width));
        const int bottom = std::min(height, area.top + std::max(0, area.height));
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                       static_cast<std::size_t>(x);
                if (!seen.empty()) {
                    if (seen[at]) continue;
                    seen[at] = true;
                }
                visit(at);
            }
        }
    }
}

// The distinct colours of the kept areas over all frames; empty when there are more
// than can be promised.
std::vector<std::uint32_t> keptColours(std::span<const Frame> frames,
                                       const std::vector<picture::Rect>& areas) {
    std::vector<std::uint32_t> colours;
    for (const Frame& frame : frames) {
        forEachKeptPixel(frame, areas, [&](std::size_t at) {
            const std::uint32_t colour = packed(frame.truecolour.data() + at * 4);
            if (std::find(colours.begin(), colours.end(), colour) == colours.end()) colours.push_back(colour);
        });
        if (colours.size() > static_cast<std::size_t>(OutputOptions::kMaxKeptColours)) return {};
    }
    return colours;
}

liq_color toLiq(std::uint32_t colour) {
    return liq_color{static_cast<unsigned char>(colour >> 16), static_cast<unsigned char>(colour >> 8),
                     static_cast<unsigned char>(colour), kOpaque};
}

}  // namespace

Bytes truecolourPixels(const picture::PixelView& pixels) {
    Bytes rgba(pixels.pixelCount() * 4);
    std::uint8_t* out = rgba.data();
    for (int y = 0; y < pixels.height; ++y) {
        const std::uint8_t* pixel = pixels.row(y);
        const std::uint8_t* coverage = pixels.hasCoverage() ? pixels.coverageRow(y) : nullptr;
        for (int x = 0; x < pixels.width; ++x, pixel += 3, out += 4) {
            const std::uint8_t alpha = coverage != nullptr ? coverage[x] : kOpaque;
            out[0] = overBlack(pixel[2], alpha);
            out[1] = overBlack(pixel[1], alpha);
            out[2] = overBlack(pixel[0], alpha);
            out[3] = kOpaque;
        }
    }
    return rgba;
}

namespace {

// The pixels of a frame whose colour is not the one in the same place of the frame
// before, laid out as rows of a picture so that the quantizer can read them.
struct ChangedPixels {
    std::vector<std::size_t> places;  // pixel offsets in the frame
    Bytes rgba;                       // their colours, the last row padded with the last one
    int width = 0;
    int height = 0;
};

constexpr int kChangedRowPixels = 4096;

ChangedPixels changedPixels(const Frame& before, const Frame& now) {
    ChangedPixels changed;
    const std::uint8_t* was = before.truecolour.data();
    const std::uint8_t* is = now.truecolour.data();
    for (std::size_t at = 0; at < now.image.pixelCount(); ++at) {
        if (std::memcmp(was + at * 4, is + at * 4, 3) != 0) changed.places.push_back(at);
    }
    const std::size_t count = changed.places.size();
    if (count == 0) return changed;
    changed.width = static_cast<int>(std::min<std::size_t>(count, kChangedRowPixels));
    changed.height = static_cast<int>((count + kChangedRowPixels - 1) / kChangedRowPixels);
    changed.rgba.resize(static_cast<std::size_t>(changed.width) * static_cast<std::size_t>(changed.height) *
                        4);
    for (std::size_t i = 0; i * 4 < changed.rgba.size(); ++i) {
        std::memcpy(changed.rgba.data() + i * 4, is + changed.places[std::min(i, count - 1)] * 4, 4);
    }
    return changed;
}

bool sameSize(const Frame& a, const Frame& b) {
    return a.image.width == b.image.width && a.image.height == b.image.height;
}

// libimagequant spreads its work over OpenMP threads, which on frames this small costs
// far more (spinning threads, beside the composer's own workers) than it gains: its work
// runs on the calling thread, and the setting is put back after.
class OneOpenMpThread {
public:
    OneOpenMpThread() : m_threads(liq().omp_get_max_threads()) { liq().omp_set_num_threads(1); }
    ~OneOpenMpThread() { liq().omp_set_num_threads(m_threads); }
    OneOpenMpThread(const OneOpenMpThread&) = delete;
    OneOpenMpThread& operator=(const OneOpenMpThread&) = delete;

private:
    int m_threads;
};

// The animation's own colours as its palette (at indices 1..), when there are at most
// 255 of them: then every pixel keeps its colour. False when there are more.
bool useOwnColours(std::span<Frame> frames, const std::vector<ChangedPixels>& changes, int most) {
    std::unordered_map<std::uint32_t, std::uint8_t> indexOf;
    std::array<PaletteColour, 256> colours{};
    const auto indexFor = [&](const std::uint8_t* rgba) -> int {
        const std::uint32_t colour = packed(rgba);
        const auto found = indexOf.find(colour);
        if (found != indexOf.end()) return found->second;
        if (indexOf.size() == static_cast<std::size_t>(most)) return -1;
        const auto index = static_cast<std::uint8_t>(indexOf.size() + 1);
        indexOf.emplace(colour, index);
        colours[index] = PaletteColour{rgba[0], rgba[1], rgba[2]};
        return index;
    };
    for (std::size_t f = 0; f < frames.size(); ++f) {
        Frame& frame = frames[f];
        PaletteImage& image = frame.image;
        const bool whole = f == 0 || !sameSize(frames[f - 1], frame);
        if (whole) {
            image.indices.assign(image.pixelCount(), 0);
            for (std::size_t at = 0; at < image.indices.size(); ++at) {
                const int index = indexFor(frame.truecolour.data() + at * 4);
                if (index < 0) return false;
                image.indices[at] = static_cast<std::uint8_t>(index);
            }
        } else {
            image.indices = frames[f - 1].image.indices;
            for (const std::size_t at : changes[f].places) {
                const int index = indexFor(frame.truecolour.data() + at * 4);
                if (index < 0) return false;
                image.indices[at] = static_cast<std::uint8_t>(index);
            }
        }
    }
    for (Frame& frame : frames) {
        frame.image.colours = colours;
        frame.image.tableSize = 256;
    }
    return true;
}

void quantize(std::span<Frame> frames, const std::vector<picture::Rect>& keptAreas, int mostColours) {
    const int wanted = std::clamp(mostColours, 2, kPaletteColours);
    if (frames.empty()) return;
    std::vector<ChangedPixels> changes(frames.size());
    for (std::size_t f = 1; f < frames.size(); ++f) {
        if (sameSize(frames[f - 1], frames[f])) changes[f] = changedPixels(frames[f - 1], frames[f]);
    }
    if (useOwnColours(frames, changes, wanted)) return;

    if (imageQuantLibrary() == nullptr)
        throw Refused{io::Error(io::Cause::ImageQuantMissing).with(VANTREL_IMAGEQUANT_SONAME)};
    const OneOpenMpThread oneThread;
    const std::unique_ptr<liq_attr, AttrDeleter> attr(created(liq().liq_attr_create()));
    const std::vector<std::uint32_t> kept = keptColours(frames, keptAreas);
    // The fixed colours count among the palette's, which keeps a few more.
    const int most = std::max(wanted, std::min(kPaletteColours, static_cast<int>(kept.size()) + 2));
    check(liq().liq_set_max_colors(attr.get(), most));
    const bool dithered = std::any_of(frames.begin(), frames.end(), [](const Frame& frame) { return frame.dithered; });
    check(liq().liq_set_speed(attr.get(), dithered ? kDitheringSpeed : kSpeed));
    const std::unique_ptr<liq_histogram, HistogramDeleter> histogram(
        created(liq().liq_histogram_create(attr.get())));

    for (const std::uint32_t colour : kept)
        check(liq().liq_histogram_add_fixed_color(histogram.get(), toLiq(colour), 0));

    // The histogram has a frame whole when the frame before it differs in size, else only
    // what changed since: what stands still counts once, and its remapping is done once.
    std::vector<std::unique_ptr<liq_image, ImageDeleter>> images(frames.size());
    for (std::size_t f = 0; f < frames.size(); ++f) {
        Frame& frame = frames[f];
        if (f > 0 && sameSize(frames[f - 1], frame)) {
            if (changes[f].places.empty()) continue;
            images[f].reset(created(liq().liq_image_create_rgba(attr.get(), changes[f].rgba.data(),
                                                                changes[f].width, changes[f].height, 0)));
        } else {
            images[f].reset(created(liq().liq_image_create_rgba(attr.get(), frame.truecolour.data(),
                                                                frame.image.width, frame.image.height, 0)));
        }
        check(liq().liq_histogram_add_image(histogram.get(), attr.get(), images[f].get()));
    }
    liq_result* quantized = nullptr;
    check(liq().liq_histogram_quantize(histogram.get(), attr.get(), &quantized));
    const std::unique_ptr<liq_result, ResultDeleter> result(quantized);

    // The palette as the quantizer made it; remapping must not move it, as every frame
    // shares it.
    const liq_palette palette = *liq().liq_get_palette(result.get());
    std::array<PaletteColour, 256> colours{};
    std::unordered_map<std::uint32_t, std::uint8_t> indexOfKept;
    for (unsigned i = 0; i < palette.count; ++i) {
        const liq_color& entry = palette.entries[i];
        colours[i + 1] = PaletteColour{entry.r, entry.g, entry.b};
    }
    for (const std::uint32_t colour : kept) {
        for (unsigned i = 0; i < palette.count; ++i) {
            if (packed(&palette.entries[i].r) == colour) {
                indexOfKept.emplace(colour, static_cast<std::uint8_t>(i + 1));
                break;
            }
        }
    }
    const auto remap = [&](liq_image* image, bool dithered, std::uint8_t* out, std::size_t size) {
        check(liq().liq_set_dithering_level(result.get(), dithered ? kDitheringLevel : 0.0f));
        check(liq().liq_write_remapped_image(result.get(), image, out, size));
        const liq_palette* after = liq().liq_get_palette(result.get());
        if (after->count != palette.count ||
            std::memcmp(after->entries, palette.entries, sizeof(liq_color) * palette.count) != 0) {
            // libimagequant moved the shared palette while remapping.
            throw Refused{io::Error(io::Cause::ImageQuantFailed).with("palette")};
        }
        for (std::size_t i = 0; i < size; ++i) ++out[i];
    };

    std::vector<std::uint8_t> remapped;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        Frame& frame = frames[f];
        PaletteImage& image = frame.image;
        image.colours = colours;
        image.tableSize = 256;
        const bool whole = f == 0 || !sameSize(frames[f - 1], frame);
        if (whole) {
            image.indices.assign(image.pixelCount(), 0);
            remap(images[f].get(), frame.dithered, image.indices.data(), image.indices.size());
        } else {
            // What stands still keeps the indices of the frame before.
            image.indices = frames[f - 1].image.indices;
            const ChangedPixels& changed = changes[f];
            if (changed.places.empty()) continue;
            if (frame.dithered) {
                // Error diffusion needs its neighbours: the rows of the frame round the
                // changes, of which only the changed pixels are taken.
                const auto [first, last] = std::minmax_element(changed.places.begin(), changed.places.end());
                const std::size_t width = static_cast<std::size_t>(image.width);
                const std::size_t top = *first / width;
                const std::size_t rows = *last / width - top + 1;
                std::vector<const unsigned char*> rowStarts(rows);
                for (std::size_t y = 0; y < rows; ++y)
                    rowStarts[y] = frame.truecolour.data() + (top + y) * width * 4;
                const std::unique_ptr<liq_image, ImageDeleter> band(created(liq().liq_image_create_rgba_rows(
                    attr.get(), const_cast<void**>(reinterpret_cast<const void* const*>(rowStarts.data())),
                    image.width, static_cast<int>(rows), 0)));
                remapped.assign(rows * width, 0);
                remap(band.get(), true, remapped.data(), remapped.size());
                for (const std::size_t at : changed.places) image.indices[at] = remapped[at - top * width];
            } else {
                // Without diffusion each pixel takes its nearest colour on its own.
                remapped.assign(changed.rgba.size() / 4, 0);
                remap(images[f].get(), false, remapped.data(), remapped.size());
                for (std::size_t i = 0; i < changed.places.size(); ++i)
                    image.indices[changed.places[i]] = remapped[i];
            }
        }
        forEachKeptPixel(frame, keptAreas, [&](std::size_t at) {
            const auto found = indexOfKept.find(packed(frame.truecolour.data() + at * 4));
            if (found != indexOfKept.end()) image.indices[at] = found->second;
        });
    }
}

}  // namespace

io::Failure quantizeAnimation(std::span<Frame> frames, const std::vector<picture::Rect>& keptAreas,
                              int mostColours) {
    try {
        quantize(frames, keptAreas, mostColours);
    } catch (const Refused& refused) {
        return refused.error;
    }
    return std::nullopt;
}

}  // namespace vantrel::gif
