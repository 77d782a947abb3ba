#include "picture/Scale.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace vantrel::picture {

namespace {

// Positions along one axis are counted in units of 1 / (S * D): a source pixel j spans
// [j * D, (j + 1) * D) and a destination pixel i spans [i * S, (i + 1) * S). A destination
// pixel therefore shares a whole number of units with each source pixel, and its weights add
// up to exactly S. When reducing (D < S) the pixels strictly inside weigh D each; when
// enlarging a destination pixel touches at most two source pixels. Either way every weight is
// at most min(S, D) <= kMaxSide = 2^14, which bounds the sums below.
struct Span {
    int first = 0;                  // first source pixel touched
    int last = 0;                   // last source pixel touched (>= first)
    std::uint32_t firstWeight = 0;  // units shared with `first`
    std::uint32_t lastWeight = 0;   // units shared with `last` (0 when last == first)
};

Span halftoneSpan(std::int64_t i, std::int64_t sourceSize, std::int64_t destinationSize) {
    const std::int64_t begin = i * sourceSize;
    const std::int64_t end = begin + sourceSize;
    Span span;
    span.first = static_cast<int>(begin / destinationSize);
    span.last = static_cast<int>((end - 1) / destinationSize);
    if (span.first == span.last) {
        span.firstWeight = static_cast<std::uint32_t>(sourceSize);
    } else {
        span.firstWeight = static_cast<std::uint32_t>((span.first + 1) * destinationSize - begin);
        span.lastWeight = static_cast<std::uint32_t>(end - std::int64_t{span.last} * destinationSize);
    }
    return span;
}

// The source pixel whose centre is nearest to the centre of destination pixel i.
int nearestIndex(std::int64_t i, std::int64_t sourceSize, std::int64_t destinationSize) {
    return static_cast<int>(((2 * i + 1) * sourceSize) / (2 * destinationSize));
}

bool partInside(int width, int height, const Rect& part) {
    return width >= 1 && height >= 1 && part.left >= 0 && part.top >= 0 && part.width >= 1 &&
           part.height >= 1 && std::int64_t{part.left} + part.width <= width &&
           std::int64_t{part.top} + part.height <= height;
}

void copyPart(const Image& source, const Rect& part, Image& out) {
    for (int y = 0; y < part.height; ++y) {
        std::memcpy(out.row(y), source.pixel(part.left, part.top + y), out.rowBytes());
        if (source.hasCoverage())
            std::memcpy(out.coverageRow(y), source.coverageRow(part.top + y) + part.left,
                        static_cast<std::size_t>(part.width));
    }
}

void keepOrDrop(const Image& source, int width, int height, const Rect& part, Image& out) {
    std::vector<int> columns(static_cast<std::size_t>(part.width));
    for (int x = 0; x < part.width; ++x) columns[x] = nearestIndex(part.left + x, source.width(), width);
    for (int y = 0; y < part.height; ++y) {
        const int sy = nearestIndex(part.top + y, source.height(), height);
        const std::uint8_t* in = source.row(sy);
        std::uint8_t* to = out.row(y);
        for (int x = 0; x < part.width; ++x) std::memcpy(to + x * 3, in + columns[x] * 3, 3);
        if (source.hasCoverage()) {
            const std::uint8_t* inCoverage = source.coverageRow(sy);
            std::uint8_t* toCoverage = out.coverageRow(y);
            for (int x = 0; x < part.width; ++x) toCoverage[x] = inCoverage[columns[x]];
        }
    }
}

// Area averaging in two passes per destination row: first the source rows under the row are
// summed with their vertical weights into one row of sums (each below 2^14 * 255 * 255 < 2^30,
// so 32 bits hold it), then each destination pixel sums those with its horizontal weights in
// 64 bits, and the total is divided once by the sum of all weights, Sx * Sy.
class Halftone {
public:
    Halftone(const Image& source, int width, int height, const Rect& part)
        : m_source(source), m_width(width), m_height(height), m_part(part) {
        m_channels = source.hasCoverage() ? 4 : 3;
        m_columns.resize(static_cast<std::size_t>(part.width));
        for (int x = 0; x < part.width; ++x)
            m_columns[x] = halftoneSpan(part.left + x, source.width(), width);
        m_firstColumn = m_columns.front().first;
        const int lastColumn = m_columns.back().last;
        m_sums.resize(static_cast<std::size_t>(lastColumn - m_firstColumn + 1) * m_channels);
    }

    void run(Image& out) {
        const std::uint64_t total = std::uint64_t(m_source.width()) * std::uint64_t(m_source.height());
        for (int y = 0; y < m_part.height; ++y) {
            sumRows(halftoneSpan(m_part.top + y, m_source.height(), m_height));
            if (m_channels == 3)
                averageColumns(out.row(y), total);
            else
                averageColumnsWithCoverage(out.row(y), out.coverageRow(y), total);
        }
    }

private:
    // Adds weight * value of source row sy into m_sums (premultiplied by coverage when the
    // picture has some). The interior rows are added with weight 1 and scaled afterwards.
    void addRow(int sy, std::uint32_t weight) {
        const std::uint8_t* in = m_source.pixel(m_firstColumn, sy);
        std::uint32_t* sums = m_sums.data();
        const std::size_t count = m_sums.size() / m_channels;
        if (m_channels == 3) {
            if (weight == 1) {
                for (std::size_t i = 0; i < count * 3; ++i) sums[i] += in[i];
            } else {
                for (std::size_t i = 0; i < count * 3; ++i) sums[i] += weight * in[i];
            }
            return;
        }
        const std::uint8_t* coverage = m_source.coverageRow(sy) + m_firstColumn;
        for (std::size_t x = 0; x < count; ++x) {
            const std::uint32_t c = coverage[x];
            const std::uint32_t weighted = weight * c;
            sums[x * 4 + 0] += weighted * in[x * 3 + 0];
            sums[x * 4 + 1] += weighted * in[x * 3 + 1];
            sums[x * 4 + 2] += weighted * in[x * 3 + 2];
            sums[x * 4 + 3] += weighted * 255;  // coverage in the same scale as the colours
        }
    }

    void sumRows(const Span& rows) {
        std::fill(m_sums.begin(), m_sums.end(), 0u);
        if (rows.last - rows.first >= 2) {
            for (int sy = rows.first + 1; sy < rows.last; ++sy) addRow(sy, 1);
            // Interior rows lie wholly under the destination row: D units each.
            const auto interior = static_cast<std::uint32_t>(m_height);
            for (auto& sum : m_sums) sum *= interior;
        }
        addRow(rows.first, rows.firstWeight);
        if (rows.last != rows.first) addRow(rows.last, rows.lastWeight);
    }

    // sum(w * v) over a column span, channel `ch` of m_sums.
    std::uint64_t sumColumns(const Span& span, int ch) const {
        const std::uint32_t* sums = m_sums.data();
        const int base = m_firstColumn;
        auto at = [&](int x) { return std::uint64_t{sums[(x - base) * m_channels + ch]}; };
        std::uint64_t value = at(span.first) * span.firstWeight;
        if (span.last == span.first) return value;
        std::uint64_t interior = 0;
        for (int x = span.first + 1; x < span.last; ++x) interior += at(x);
        return value + interior * static_cast<std::uint64_t>(m_width) + at(span.last) * span.lastWeight;
    }

    void averageColumns(std::uint8_t* to, std::uint64_t total) const {
        for (int x = 0; x < m_part.width; ++x) {
            for (int ch = 0; ch < 3; ++ch)
                to[x * 3 + ch] =
                    static_cast<std::uint8_t>((sumColumns(m_columns[x], ch) + total / 2) / total);
        }
    }

    void averageColumnsWithCoverage(std::uint8_t* to, std::uint8_t* toCoverage, std::uint64_t total) const {
        for (int x = 0; x < m_part.width; ++x) {
            // Both sums carry one factor 255 from the coverage scale; it cancels in the colour.
            const std::uint64_t weight = sumColumns(m_columns[x], 3);
            toCoverage[x] = static_cast<std::uint8_t>((weight / 255 + total / 2) / total);
            for (int ch = 0; ch < 3; ++ch) {
                const std::uint64_t colour = sumColumns(m_columns[x], ch) * 255;
                to[x * 3 + ch] = weight == 0 ? 0 : static_cast<std::uint8_t>((colour + weight / 2) / weight);
            }
        }
    }

    const Image& m_source;
    int m_width;
    int m_height;
    Rect m_part;
    int m_channels = 3;
    int m_firstColumn = 0;
    std::vector<Span> m_columns;
    std::vector<std::uint32_t> m_sums;  // per needed source column: B, G, R (and coverage)
};

}  // namespace

std::optional<Image> scaleImagePart(const Image& source, int width, int height, const Rect& part,
                                    ScaleFilter filter) {
    if (source.empty() || !partInside(width, height, part) || !withinLimits(part.width, part.height))
        return std::nullopt;
    auto out =
        Image::create(part.width, part.height, source.hasCoverage() ? Coverage::Present : Coverage::None);
    if (!out) return std::nullopt;
    try {
        if (width == source.width() && height == source.height())
            copyPart(source, part, *out);
        else if (filter == ScaleFilter::KeepOrDrop)
            keepOrDrop(source, width, height, part, *out);
        else
            Halftone(source, width, height, part).run(*out);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return out;
}

std::optional<Image> scaleImage(const Image& source, int width, int height, ScaleFilter filter) {
    if (!withinLimits(width, height)) return std::nullopt;
    return scaleImagePart(source, width, height, Rect{0, 0, width, height}, filter);
}

}  // namespace vantrel::picture
