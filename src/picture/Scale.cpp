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

// sums[i] += weight * in[i], in blocks of a fixed length so that the compiler emits vector
// code for them even without -O3.
void addWeighted(std::uint32_t* __restrict sums, const std::uint8_t* __restrict in, std::size_t count,
                 std::uint32_t weight) {
    constexpr std::size_t kBlock = 32;
    std::size_t i = 0;
    if (weight == 1) {
        for (; i + kBlock <= count; i += kBlock)
            for (std::size_t k = 0; k < kBlock; ++k) sums[i + k] += in[i + k];
    } else {
        for (; i + kBlock <= count; i += kBlock)
            for (std::size_t k = 0; k < kBlock; ++k) sums[i + k] += weight * in[i + k];
    }
    for (; i < count; ++i) sums[i] += weight * in[i];
}

// Division with rounding to nearest by one fixed divisor d, as a multiplication: with
// k >= kNumeratorBits + bits(d) and m = ceil(2^k / d), floor(n * m / 2^k) equals floor(n / d)
// for every n below 2^kNumeratorBits. Exact, so the results are those of dividing; only
// faster when millions of pixels are enlarged. k is kept at 64 or more so that the product's
// high half needs one short shift, and m below 2^63.
class RoundingDivider {
public:
    static constexpr int kNumeratorBits = 40;  // the sums here stay below 2^36

    explicit RoundingDivider(std::uint64_t divisor) : m_half(divisor / 2) {
        if (divisor == 1) return;  // m would be 2^64: n / 1 is n
        int bits = 0;
        while (bits < 64 && (divisor >> bits) != 0) ++bits;
        const int k = std::max(64, kNumeratorBits + bits);
        m_shift = k - 64;
        const unsigned __int128 power = static_cast<unsigned __int128>(1) << k;
        m_multiplier = static_cast<std::uint64_t>((power + divisor - 1) / divisor);
    }

    // round(n / divisor), halves up; n + divisor / 2 must stay below 2^kNumeratorBits.
    std::uint64_t operator()(std::uint64_t n) const {
        if (m_multiplier == 0) return n;
        const auto high =
            static_cast<std::uint64_t>((static_cast<unsigned __int128>(n + m_half) * m_multiplier) >> 64);
        return high >> m_shift;
    }

private:
    std::uint64_t m_half;
    int m_shift = 0;
    std::uint64_t m_multiplier = 0;  // 0: the divisor is 1
};

// Area averaging in two passes per destination row: first the source rows under the row are
// summed with their vertical weights into one row of sums (each below 2^14 * 255 * 255 < 2^30,
// so 32 bits hold it), then each destination pixel sums those with its horizontal weights in
// 64 bits (below 2^26 * 255 * 255 < 2^42), and the total is divided once by the sum of all
// weights, Sx * Sy.
class Halftone {
public:
    Halftone(const Image& source, int width, int height, const Rect& part)
        : m_source(source),
          m_width(width),
          m_height(height),
          m_part(part),
          m_divideByTotal(std::uint64_t(source.width()) * std::uint64_t(source.height())) {
        m_channels = source.hasCoverage() ? 4 : 3;
        m_columns.resize(static_cast<std::size_t>(part.width));
        for (int x = 0; x < part.width; ++x)
            m_columns[x] = halftoneSpan(part.left + x, source.width(), width);
        m_firstColumn = m_columns.front().first;
        const int lastColumn = m_columns.back().last;
        m_sums.resize(static_cast<std::size_t>(lastColumn - m_firstColumn + 1) * m_channels);
    }

    void run(Image& out) {
        for (int y = 0; y < m_part.height; ++y) {
            sumRows(halftoneSpan(m_part.top + y, m_source.height(), m_height));
            if (m_channels == 3)
                averageColumns(out.row(y));
            else
                averageColumnsWithCoverage(out.row(y), out.coverageRow(y));
        }
    }

private:
    // Adds weight * value of source row sy into m_sums. With coverage the colours are
    // premultiplied by it and the fourth sum is that of weight * coverage.
    void addRow(int sy, std::uint32_t weight) {
        const std::uint8_t* in = m_source.pixel(m_firstColumn, sy);
        const std::size_t count = m_sums.size() / m_channels;
        if (m_channels == 3) {
            addWeighted(m_sums.data(), in, count * 3, weight);
            return;
        }
        const std::uint8_t* coverage = m_source.coverageRow(sy) + m_firstColumn;
        std::uint32_t* sums = m_sums.data();
        for (std::size_t x = 0; x < count; ++x) {
            const std::uint32_t weighted = weight * coverage[x];
            sums[x * 4 + 0] += weighted * in[x * 3 + 0];
            sums[x * 4 + 1] += weighted * in[x * 3 + 1];
            sums[x * 4 + 2] += weighted * in[x * 3 + 2];
            sums[x * 4 + 3] += weighted;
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

    // sum(w * v) over a column span, for each of the m_channels channels of m_sums.
    template <int Channels>
    void sumColumns(const Span& span, std::uint64_t (&out)[Channels]) const {
        const std::uint32_t* at = m_sums.data() + std::size_t(span.first - m_firstColumn) * Channels;
        for (int ch = 0; ch < Channels; ++ch) out[ch] = std::uint64_t{at[ch]} * span.firstWeight;
        if (span.last == span.first) return;
        std::uint64_t interior[Channels] = {};
        for (int x = span.first + 1; x < span.last; ++x) {
            at += Channels;
            for (int ch = 0; ch < Channels; ++ch) interior[ch] += at[ch];
        }
        at += Channels;
        for (int ch = 0; ch < Channels; ++ch)
            out[ch] +=
                interior[ch] * static_cast<std::uint64_t>(m_width) + std::uint64_t{at[ch]} * span.lastWeight;
    }

    void averageColumns(std::uint8_t* to) const {
        std::uint64_t sums[3];
        for (int x = 0; x < m_part.width; ++x, to += 3) {
            sumColumns(m_columns[x], sums);
            for (int ch = 0; ch < 3; ++ch) to[ch] = static_cast<std::uint8_t>(m_divideByTotal(sums[ch]));
        }
    }

    void averageColumnsWithCoverage(std::uint8_t* to, std::uint8_t* toCoverage) const {
        std::uint64_t sums[4];
        for (int x = 0; x < m_part.width; ++x, to += 3) {
            sumColumns(m_columns[x], sums);
            // sum(w * c): the coverage over the sum of all weights, the divisor of the colours.
            const std::uint64_t weight = sums[3];
            toCoverage[x] = static_cast<std::uint8_t>(m_divideByTotal(weight));
            for (int ch = 0; ch < 3; ++ch)
                to[ch] = weight == 0 ? 0 : static_cast<std::uint8_t>((sums[ch] + weight / 2) / weight);
        }
    }

    const Image& m_source;
    int m_width;
    int m_height;
    Rect m_part;
    RoundingDivider m_divideByTotal;  // by Sx * Sy, the sum of all weights of one destination pixel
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

std::optional<Image> cropImage(const Image& image, const Rect& part) {
    if (part.empty() || part.left < 0 || part.top < 0 || part.width > image.width() - part.left ||
        part.height > image.height() - part.top)
        return std::nullopt;
    std::optional<Image> out =
        Image::create(part.width, part.height, image.hasCoverage() ? Coverage::Present : Coverage::None);
    if (!out) return std::nullopt;
    for (int y = 0; y < part.height; ++y) {
        std::memcpy(out->row(y), image.pixel(part.left, part.top + y), out->rowBytes());
        if (image.hasCoverage())
            std::memcpy(out->coverageRow(y), image.coverageRow(part.top + y) + part.left,
                        static_cast<std::size_t>(part.width));
    }
    return out;
}

}  // namespace vantrel::picture
