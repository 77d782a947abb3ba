#include "gif/QuantizedConversion.h"

#include <libimagequant.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <unordered_map>

#include "gif/FrameConversion.h"

namespace vantrel::gif {

namespace {

constexpr int kPaletteColours = 255;  // index 0 stays free
constexpr std::uint8_t kOpaque = 255;

struct AttrDeleter {
    void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
};
struct ImageDeleter {
    void operator()(liq_image* image) const { liq_image_destroy(image); }
};
struct HistogramDeleter {
    void operator()(liq_histogram* histogram) const { liq_histogram_destroy(histogram); }
};
struct ResultDeleter {
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};

void check(liq_error error) {
    if (error == LIQ_OK) return;
    if (error == LIQ_OUT_OF_MEMORY) throw std::bad_alloc();
    throw std::runtime_error("libimagequant failed (error " + std::to_string(static_cast<int>(error)) + ")");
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
std::vector<std::uint32_t> keptColours(std::span<const Frame> frames, const std::vector<picture::Rect>& areas) {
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

void quantizeAnimation(std::span<Frame> frames, const std::vector<picture::Rect>& keptAreas) {
    if (frames.empty()) return;
    const std::unique_ptr<liq_attr, AttrDeleter> attr(created(liq_attr_create()));
    check(liq_set_max_colors(attr.get(), kPaletteColours));
    const std::unique_ptr<liq_histogram, HistogramDeleter> histogram(created(liq_histogram_create(attr.get())));

    const std::vector<std::uint32_t> kept = keptColours(frames, keptAreas);
    for (const std::uint32_t colour : kept) check(liq_histogram_add_fixed_color(histogram.get(), toLiq(colour), 0));

    std::vector<std::unique_ptr<liq_image, ImageDeleter>> images;
    images.reserve(frames.size());
    for (Frame& frame : frames) {
        images.emplace_back(created(liq_image_create_rgba(attr.get(), frame.truecolour.data(), frame.image.width,
                                                          frame.image.height, 0)));
        check(liq_histogram_add_image(histogram.get(), attr.get(), images.back().get()));
    }
    liq_result* quantized = nullptr;
    check(liq_histogram_quantize(histogram.get(), attr.get(), &quantized));
    const std::unique_ptr<liq_result, ResultDeleter> result(quantized);

    // The palette as the quantizer made it; remapping must not move it, as every frame
    // shares it.
    const liq_palette palette = *liq_get_palette(result.get());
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

    const Frame* previous = nullptr;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        Frame& frame = frames[f];
        PaletteImage& image = frame.image;
        image.colours = colours;
        image.tableSize = 256;
        image.indices.assign(image.pixelCount(), 0);
        check(liq_set_dithering_level(result.get(), frame.dithered ? kDitheringLevel : 0.0f));
        check(liq_write_remapped_image(result.get(), images[f].get(), image.indices.data(), image.indices.size()));
        const liq_palette* after = liq_get_palette(result.get());
        if (after->count != palette.count ||
            std::memcmp(after->entries, palette.entries, sizeof(liq_color) * palette.count) != 0) {
            throw std::runtime_error("libimagequant moved the shared palette while remapping");
        }
        for (std::uint8_t& index : image.indices) ++index;

        forEachKeptPixel(frame, keptAreas, [&](std::size_t at) {
            const auto found = indexOfKept.find(packed(frame.truecolour.data() + at * 4));
            if (found != indexOfKept.end()) image.indices[at] = found->second;
        });
        if (previous != nullptr && previous->image.width == image.width && previous->image.height == image.height) {
            const std::uint8_t* now = frame.truecolour.data();
            const std::uint8_t* before = previous->truecolour.data();
            for (std::size_t at = 0; at < image.indices.size(); ++at) {
                if (std::memcmp(now + at * 4, before + at * 4, 3) == 0) image.indices[at] = previous->image.indices[at];
            }
        }
        previous = &frame;
    }
}

}  // namespace vantrel::gif
