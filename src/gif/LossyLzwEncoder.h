#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gif/OutputSink.h"
#include "gif/PaletteImage.h"

// Lossy LZW (--lossy N): the encoder may extend a string with a pixel whose colour is
// close to the exact one, so that the image takes longer strings and fewer codes. The
// decoder is any GIF decoder: the stream is an ordinary LZW code stream of the indices
// the encoder chose.
namespace vantrel::gif {

// The levels, as gifsicle's --lossy reads them: 0 is exact (the exact encoder's bytes),
// 200 the most loss.
inline constexpr int kMaxLossy = 200;

// What the lossy encoder may change: the exact indices of one image (rows top-down),
// what each index shows, and where the transparent index shows something else than its
// own colour.
struct LossyImage {
    std::span<const std::uint8_t> indices;
    int width = 0;  // the carried error starts afresh at each row
    int height = 0;
    bool interlaced = false;  // encoded in the four passes of interlacing
    // The image's colour table: index i shows colours[i] (every index below its size).
    std::span<const PaletteColour> colours;
    int codeSize = 8;  // every index chosen stays below 2^codeSize
    // The transparent index, or -1: it shows colours[behind[p]] at pixel p (rows
    // top-down), or, when `behind` is empty, something unknown, so it is taken only where
    // it is the exact index.
    int transparentIndex = -1;
    std::span<const std::uint8_t> behind;
    // The colour each pixel is to show, colours[wanted[p]] (rows top-down), when that is
    // not its exact index's: a difference's transparent pixel shows what lies beneath,
    // near the colour it stands for. The exact index is always taken as within the budget.
    std::span<const std::uint8_t> wanted;
    // Pixels (non-zero, rows top-down) that keep their exact index, such as those that
    // stand still from one frame to the next; none when empty.
    std::span<const std::uint8_t> fixed;
};

// The largest colour error a pixel may be given at `level` before the carried error, in
// hundredths of Oklab's units (about 2 is a just noticeable difference).
double lossyBudget(int level);

// The most a pixel's colour may end up from its exact colour at `level`, in the same
// units: the budget plus the carried error, which is at most kCarriedError of it.
double lossyBound(int level);
inline constexpr double kCarriedError = 0.6;

// A colour in the encoder's perceptual space (Oklab, scaled by 100).
struct Perceived {
    float lightness = 0;
    float a = 0;
    float b = 0;
};
Perceived perceived(PaletteColour colour);
double perceivedDistance(PaletteColour one, PaletteColour other);

// The image data (minimum code size byte, code stream in sub-blocks, terminator) of
// `image` at `level`, 0 to kMaxLossy; at 0 exactly what writeImageData writes. At a
// higher level each pixel decodes to a colour within lossyBound(level) of its exact one
// (what the transparent index shows counted as its colour). `chosen`, when given, gets
// the indices the stream decodes to (rows top-down). False when the sink fails or memory
// cannot be had (then nothing is written).
bool writeLossyImageData(const LossyImage& image, int level, OutputSink& sink,
                         std::vector<std::uint8_t>* chosen = nullptr);

}  // namespace vantrel::gif
