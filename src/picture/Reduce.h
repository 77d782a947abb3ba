#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "picture/DecodeResult.h"
#include "picture/Image.h"

namespace vantrel::picture {

// The reductions a decoder may make of a large picture for the small draws an avatar needs,
// as libjpeg's DCT scaling makes them: 1/1, 1/2, 1/4 or 1/8 of each side, rounded up.
inline constexpr int kLargestReduction = 8;

// The smallest of those fractions whose shorter side keeps at least `shortSide` pixels of a
// width x height picture (1 when even the whole picture is shorter).
int reductionFor(int width, int height, int shortSide);

// Chooses the fraction (1, 2, 4 or 8) a picture of the given size (upright) is decoded at,
// once its headers have said the size.
using ScaleChoice = std::function<int(int width, int height)>;

// A picture decoded at a fraction of its size.
struct ScaledPicture {
    Image image;     // the upright picture at 1/scale, each side rounded up
    int scale = 1;   // 1, 2, 4 or 8
    int width = 0;   // the upright picture's own size
    int height = 0;
};

// A side of `length` pixels at 1/scale, rounded up.
inline int reducedSide(int length, int scale) {
    return static_cast<int>((std::int64_t{length} + scale - 1) / scale);
}

// A picture handed over pixel by pixel, row by row or a pass of an interlaced file at a
// time, kept at 1/scale of its size: each kept pixel is the average of the block of up to
// scale x scale pixels it stands for, each colour weighted by its coverage as the halftone
// scaler weights it, so the reduction holds the memory of the small picture (and of one
// row of sums, or all of them when the pixels come out of order) rather than the large one.
// At scale 1 the pixels go straight into the picture.
class ReducedPicture {
public:
    enum class Order {
        Rows,        // every row whole, top to bottom
        AnyPixels,   // pixels in any order, each once (the passes of an interlaced file)
    };

    // A width x height picture kept at 1/scale, with a coverage plane when `coverage` asks
    // for one; OutOfMemory (or the limits' cause) when it cannot be made.
    static DecodeResult<ReducedPicture> create(int width, int height, int scale, Coverage coverage,
                                               Order order);

    // `count` pixels of row y, at columns x0, x0 + step, ...: three bytes blue, green, red
    // each in `bgr`, and one coverage byte each in `coverage` (null: opaque).
    void add(int y, int x0, int step, int count, const std::uint8_t* bgr, const std::uint8_t* coverage);

    // The reduced picture, once every pixel was added; its coverage plane is dropped when
    // every pixel is opaque.
    Image take();

    int scale() const { return m_scale; }

private:
    ReducedPicture() = default;
    void flushRow(int reducedRow);

    Image m_image;
    int m_width = 0;
    int m_height = 0;
    int m_scale = 1;
    bool m_coverage = false;
    Order m_order = Order::Rows;
    int m_sumRow = 0;                   // with Rows: the reduced row m_sums holds
    std::vector<std::uint32_t> m_sums;  // per reduced pixel: B, G, R weighted and the weight
};

}  // namespace vantrel::picture
