/*
 * Averages a picture into a smaller one while its pixels are still arriving. At scale 1, add
 * copies pixels straight into the image; otherwise it accumulates coverage-weighted sums, which
 * flushRow divides into finished pixels. With Order::Rows a single row of sums is reused, so rows
 * must come top to bottom; Order::AnyPixels keeps sums for the whole reduced picture until take.
 * Call take once, last, since it moves the image out.
 */
#include "picture/Reduce.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vantrel::picture {

namespace {

constexpr std::uint32_t kOpaque = 255;
constexpr int kSums = 4;  // B, G, R, weight

}  // namespace

int reductionFor(int width, int height, int shortSide) {
    const int shorter = std::min(width, height);
    // Tries 8, 4, 2, then settles for 1: for 1000 x 600 and shortSide 100, 600 / 8 gives 75, too
    // short, and 600 / 4 gives 150, so the result is 4.
    int scale = kLargestReduction;
    while (scale > 1 && reducedSide(shorter, scale) < shortSide) scale /= 2;
    return scale;
}

DecodeResult<ReducedPicture> ReducedPicture::create(int width, int height, int scale, Coverage coverage,
                                                    Order order) {
    // The limits apply to the full size, even if the reduced picture would be small.
    if (const auto cause = limitsCause(width, height)) return *cause;
    ReducedPicture reduced;
    reduced.m_width = width;
    reduced.m_height = height;
    reduced.m_scale = scale;
    reduced.m_coverage = coverage == Coverage::Present;
    reduced.m_order = order;
    Decoded image = createImage(reducedSide(width, scale), reducedSide(height, scale), coverage);
    if (!image) return image.cause();
    reduced.m_image = std::move(*image);
    if (scale > 1) {
        const std::size_t rows = order == Order::Rows ? 1 : static_cast<std::size_t>(reduced.m_image.height());
        try {
            reduced.m_sums.assign(rows * reduced.m_image.width() * kSums, 0);
        } catch (const std::bad_alloc&) {
            return DecodeCause::OutOfMemory;
        }
    }
    return reduced;
}

void ReducedPicture::add(int y, int x0, int step, int count, const std::uint8_t* bgr,
                         const std::uint8_t* coverage) {
    if (m_scale == 1) {
        std::uint8_t* to = m_image.row(y);
        std::uint8_t* toCoverage = m_coverage ? m_image.coverageRow(y) : nullptr;
        if (step == 1) {
            std::memcpy(to + static_cast<std::size_t>(x0) * 3, bgr, static_cast<std::size_t>(count) * 3);
            if (toCoverage) {
                if (coverage)
                    std::memcpy(toCoverage + x0, coverage, static_cast<std::size_t>(count));
                else
                    std::memset(toCoverage + x0, kOpaque, static_cast<std::size_t>(count));
            }
            return;
        }
        for (int i = 0, x = x0; i < count; ++i, x += step) {
            std::memcpy(to + static_cast<std::size_t>(x) * 3, bgr + static_cast<std::size_t>(i) * 3, 3);
            if (toCoverage) toCoverage[x] = coverage ? coverage[i] : kOpaque;
        }
        return;
    }
    const int reducedRow = y / m_scale;
    // The first pixel of a new block row finishes the previous one; flushRow also zeroes the sums,
    // so the new row can start in the same storage.
    if (m_order == Order::Rows && reducedRow != m_sumRow) {
        flushRow(m_sumRow);
        m_sumRow = reducedRow;
    }
    const std::size_t rowAt = m_order == Order::Rows ? 0 : static_cast<std::size_t>(reducedRow);
    std::uint32_t* sums = m_sums.data() + rowAt * m_image.width() * kSums;
    for (int i = 0, x = x0; i < count; ++i, x += step) {
        std::uint32_t* at = sums + static_cast<std::size_t>(x / m_scale) * kSums;
        const std::uint8_t* pixel = bgr + static_cast<std::size_t>(i) * 3;
        // A full block of 64 opaque white pixels sums to 64 * 255 * 255 = 4161600, well within 32
        // bits.
        const std::uint32_t weight = coverage ? coverage[i] : kOpaque;
        at[0] += weight * pixel[0];
        at[1] += weight * pixel[1];
        at[2] += weight * pixel[2];
        at[3] += weight;
    }
}

// Reduced row r from its sums: colour sum(c * colour) / sum(c), coverage sum(c) / pixels of
// the block, each rounded to the nearest.
void ReducedPicture::flushRow(int reducedRow) {
    const std::size_t rowAt = m_order == Order::Rows ? 0 : static_cast<std::size_t>(reducedRow);
    std::uint32_t* sums = m_sums.data() + rowAt * m_image.width() * kSums;
    // Blocks at the bottom and right edges may be cut short: with height 10 and scale 4, reduced
    // row 2 covers only 2 rows, and the coverage must be divided by the pixels really there.
    const int blockHigh = std::min(m_scale, m_height - reducedRow * m_scale);
    std::uint8_t* to = m_image.row(reducedRow);
    std::uint8_t* toCoverage = m_coverage ? m_image.coverageRow(reducedRow) : nullptr;
    for (int x = 0; x < m_image.width(); ++x) {
        std::uint32_t* at = sums + static_cast<std::size_t>(x) * kSums;
        const std::uint32_t blockWide = static_cast<std::uint32_t>(std::min(m_scale, m_width - x * m_scale));
        const std::uint32_t pixels = blockWide * static_cast<std::uint32_t>(blockHigh);
        const std::uint32_t weight = at[3];
        for (int ch = 0; ch < 3; ++ch)
            to[x * 3 + ch] = weight == 0 ? 0 : static_cast<std::uint8_t>((at[ch] + weight / 2) / weight);
        if (toCoverage) toCoverage[x] = static_cast<std::uint8_t>((weight + pixels / 2) / pixels);
        std::fill(at, at + kSums, 0u);
    }
}

Image ReducedPicture::take() {
    if (m_scale > 1) {
        if (m_order == Order::Rows) {
            // No later row arrives to push out the last one, so it is flushed here.
            flushRow(m_sumRow);
        } else {
            for (int r = 0; r < m_image.height(); ++r) flushRow(r);
        }
        m_sums = {};
    }
    // Must follow the flushes, which fill the coverage plane when reducing.
    if (m_coverage && !m_image.hasTransparency()) m_image.dropCoverage();
    return std::move(m_image);
}

}  // namespace vantrel::picture
