#include "gif/LossyLzwEncoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <numeric>
#include <vector>

#include "gif/LzwEncoder.h"

namespace vantrel::gif {

namespace {

constexpr std::uint32_t kCodeLimit = 1u << LzwEncoder::kMaxCodeWidth;
constexpr std::uint16_t kNone = 0xFFFF;  // no code, or no colour known
// The budget of level 1: level 20 allows about one just noticeable difference a pixel.
constexpr double kBudgetPerLevel = 0.1;
// How far the search for the longest string looks, per string: strings it takes up, and
// children of them it looks at. The first bounds the work on flat images, whose strings
// have many acceptable children, the second on busy ones.
constexpr int kMaxVisits = 1024;
constexpr int kMaxLooks = 8192;

float linearLight(std::uint8_t channel) {
    const double c = channel / 255.0;
    return static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

const std::array<float, 256>& linearTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> values{};
        for (int i = 0; i < 256; ++i) values[i] = linearLight(static_cast<std::uint8_t>(i));
        return values;
    }();
    return table;
}

float squared(const Perceived& p, const Perceived& q) {
    const float l = p.lightness - q.lightness;
    const float a = p.a - q.a;
    const float b = p.b - q.b;
    return l * l + a * a + b * b;
}

Perceived plus(const Perceived& p, const Perceived& q) {
    return {p.lightness + q.lightness, p.a + q.a, p.b + q.b};
}

Perceived scaledDifference(const Perceived& p, const Perceived& q, float scale) {
    return {(p.lightness - q.lightness) * scale, (p.a - q.a) * scale, (p.b - q.b) * scale};
}

// One string the search found: its code, its length from its start, the error it
// carries on and the squared colour error of its pixels.
struct Found {
    std::uint16_t code = kNone;
    std::uint32_t length = 0;
    Perceived carried{};
    float cost = 0;
    std::uint8_t first = 0;  // its first pixel
};

class LossyEncoder {
public:
    LossyEncoder(const LossyImage& image, double budget)
        : m_image(image),
          m_pixels(image.indices.size()),
          m_budget2(static_cast<float>(budget * budget)),
          m_clearCode(1u << image.codeSize),
          m_firstFree(m_clearCode + 2) {
        prepareColours();
    }

    // The image data into `out`, and the indices it decodes to into `chosen` (in the
    // order encoded), when given.
    void encode(Bytes& out, std::vector<std::uint8_t>* chosen) {
        m_chosen = chosen;
        if (m_chosen != nullptr) m_chosen->resize(m_pixels);
        out.push_back(static_cast<std::uint8_t>(m_image.codeSize));
        clear();
        put(m_clearCode);
        if (m_pixels > 0) {
            std::size_t position = 0;
            Found current = bestString(0, {}, m_image.indices[0]);
            for (;;) {
                note(current, position);
                position += current.length;
                if (position >= m_pixels) {
                    put(current.code);
                    break;
                }
                const std::uint8_t last = m_pixelOf[current.code];
                Found next = bestString(position, current.carried, last);
                put(current.code);
                std::uint32_t entered = kCodeLimit;
                if (m_nextCode < kCodeLimit) {
                    enter(current.code, next.first);
                    entered = m_nextCode++;
                    // The entry just made extends strings from next's first pixel when the
                    // current string begins with that pixel too (a run, above all), as the
                    // exact encoder's match after its entry does.
                    if (current.first == next.first) next = extend(next.first, position, current.carried);
                }
                if (entered == (1u << m_width)) {
                    if (m_width < LzwEncoder::kMaxCodeWidth) {
                        ++m_width;
                    } else {
                        put(m_clearCode);
                        clear();
                        // What was found ran through entries that are gone now.
                        next = bestString(position, current.carried, last);
                    }
                }
                current = next;
            }
        }
        put(m_clearCode + 1);  // the end code
        if (m_bitCount > 0) m_raw.push_back(static_cast<std::uint8_t>(m_bits));
        for (std::size_t at = 0; at < m_raw.size(); at += LzwEncoder::kSubBlockSize) {
            const std::size_t size = std::min<std::size_t>(LzwEncoder::kSubBlockSize, m_raw.size() - at);
            out.push_back(static_cast<std::uint8_t>(size));
            out.insert(out.end(), m_raw.begin() + static_cast<std::ptrdiff_t>(at),
                       m_raw.begin() + static_cast<std::ptrdiff_t>(at + size));
        }
        out.push_back(0);
    }

private:
    // Every colour an index can show in its encoder's space: the table's entries.
    void prepareColours() {
        const std::size_t entries = std::min<std::size_t>(m_image.colours.size(), 256);
        for (std::size_t i = 0; i < entries; ++i) m_colours[i] = perceived(m_image.colours[i]);
        const auto known = [&](std::uint8_t index) { return index < entries ? index : kNone; };
        m_target.resize(m_pixels);
        for (std::size_t p = 0; p < m_pixels; ++p)
            m_target[p] = m_image.wanted.empty() ? colourId(m_image.indices[p], p) : known(m_image.wanted[p]);
        m_carryLimit2 = static_cast<float>(kCarriedError * kCarriedError) * m_budget2;
    }

    // What `index` shows at pixel p, as an id; kNone when that is not known.
    std::uint16_t colourId(std::uint8_t index, std::size_t p) const {
        if (index == m_image.transparentIndex) {
            if (m_image.behind.empty()) return kNone;
            index = m_image.behind[p];
        }
        if (index >= m_image.colours.size()) return kNone;
        return index;
    }

    // Whether pixel p may take `index` when `carried` error comes to it from the pixel
    // before; if so, the error it passes on and its own squared error.
    bool accepts(std::uint8_t index, std::size_t p, const Perceived& carried, Perceived& passed,
                 float& cost) const {
        const std::uint16_t target = m_target[p];
        const bool exact = index == m_image.indices[p];
        if (!m_image.fixed.empty() && m_image.fixed[p] != 0) return exact && keepCarried(carried, passed, cost);
        if (target == kNone) {
            passed = {};
            cost = 0;
            return exact;
        }
        const Perceived& wanted = m_colours[target];
        const Perceived want =
            m_image.width > 0 && p % static_cast<std::size_t>(m_image.width) == 0 ? wanted : plus(wanted, carried);
        const std::uint16_t id = colourId(index, p);
        if (id == kNone) return exact && keepCarried(carried, passed, cost);
        const Perceived& shown = m_colours[id];
        if (!exact && id != target && squared(shown, want) > m_budget2) return false;
        passed = scaledDifference(want, shown, static_cast<float>(kCarriedError));
        // At most kCarriedError of the budget goes on, so no pixel ends up further than
        // lossyBound from its colour.
        const float carried2 = squared(passed, {});
        if (carried2 > m_carryLimit2) {
            const float scale = std::sqrt(m_carryLimit2 / carried2);
            passed = {passed.lightness * scale, passed.a * scale, passed.b * scale};
        }
        cost = exact || id == target ? 0.0f : squared(shown, wanted);
        return true;
    }

    // The exact index where what it shows is not known: the error goes on as it came.
    static bool keepCarried(const Perceived& carried, Perceived& passed, float& cost) {
        passed = carried;
        cost = 0;
        return true;
    }

    // The longest string (then the one of least error) from pixel `start` among those
    // that begin with the exact index, the transparent index or the last pixel of the
    // string before, within the search's bounds.
    Found bestString(std::size_t start, const Perceived& carried, std::uint8_t lastPixel) const {
        std::array<std::uint8_t, 3> firsts{m_image.indices[start], lastPixel, lastPixel};
        if (m_image.transparentIndex >= 0) firsts[1] = static_cast<std::uint8_t>(m_image.transparentIndex);
        Found best;
        for (std::size_t i = 0; i < firsts.size(); ++i) {
            const std::uint8_t first = firsts[i];
            if (first >= m_clearCode) continue;
            if (std::find(firsts.begin(), firsts.begin() + static_cast<std::ptrdiff_t>(i), first) !=
                firsts.begin() + static_cast<std::ptrdiff_t>(i))
                continue;
            const Found found = extend(first, start, carried);
            if (found.code == kNone) continue;
            if (best.code == kNone || found.length > best.length ||
                (found.length == best.length && found.cost < best.cost))
                best = found;
        }
        return best;
    }

    // The longest string from pixel `start` that begins with `first`; no code when the
    // pixel may not take `first`.
    Found extend(std::uint8_t first, std::size_t start, const Perceived& carried) const {
        Perceived passed;
        float cost = 0;
        if (!accepts(first, start, carried, passed, cost)) return {};
        return longestFrom(first, start, passed, cost);
    }

    // Depth first through the strings that extend the one-pixel string `first`.
    Found longestFrom(std::uint8_t first, std::size_t start, const Perceived& carried, float cost) const {
        Found best{first, 1, carried, cost, first};
        std::size_t depth = 0;
        m_steps[depth++] = {first, m_firstChild[first], 1, carried, cost};
        int visits = 0;
        int looks = 0;
        while (depth > 0 && looks < kMaxLooks) {
            Step& top = m_steps[depth - 1];
            const std::uint16_t child = top.child;
            const std::size_t p = start + top.length;
            if (child == kNone || p >= m_pixels) {
                --depth;
                continue;
            }
            top.child = m_nextSibling[child];
            ++looks;
            Perceived passed;
            float own = 0;
            if (!accepts(m_pixelOf[child], p, top.carried, passed, own)) continue;
            const std::uint32_t length = top.length + 1;
            const float total = top.cost + own;
            if (length > best.length || (length == best.length && total < best.cost))
                best = Found{child, length, passed, total, first};
            if (++visits >= kMaxVisits) break;
            m_steps[depth++] = {child, m_firstChild[child], length, passed, total};
        }
        return best;
    }

    // The indices of string `found`, which starts at pixel `start`.
    void note(const Found& found, std::size_t start) {
        if (m_chosen == nullptr) return;
        std::uint16_t code = found.code;
        for (std::size_t i = found.length; i-- > 0;) {
            (*m_chosen)[start + i] = m_pixelOf[code];
            code = m_prefix[code];
        }
    }

    void clear() {
        for (std::uint32_t code = 0; code < m_clearCode; ++code) {
            m_pixelOf[code] = static_cast<std::uint8_t>(code);
            m_firstChild[code] = kNone;
        }
        m_nextCode = m_firstFree;
        m_width = m_image.codeSize + 1;
    }

    void enter(std::uint16_t prefix, std::uint8_t pixel) {
        const auto code = static_cast<std::uint16_t>(m_nextCode);
        m_pixelOf[code] = pixel;
        m_prefix[code] = prefix;
        m_firstChild[code] = kNone;
        m_nextSibling[code] = m_firstChild[prefix];
        m_firstChild[prefix] = code;
    }

    void put(std::uint32_t code) {
        m_bits |= std::uint64_t{code} << m_bitCount;
        m_bitCount += m_width;
        while (m_bitCount >= 8) {
            m_raw.push_back(static_cast<std::uint8_t>(m_bits));
            m_bits >>= 8;
            m_bitCount -= 8;
        }
    }

    // A string on the search's way down, and the next of its children to look at.
    struct Step {
        std::uint16_t code;
        std::uint16_t child;
        std::uint32_t length;
        Perceived carried;
        float cost;
    };

    const LossyImage& m_image;
    const std::size_t m_pixels;
    const float m_budget2;
    float m_carryLimit2 = 0;
    const std::uint32_t m_clearCode;
    const std::uint32_t m_firstFree;
    std::array<Perceived, 256> m_colours{};
    std::vector<std::uint16_t> m_target;
    std::array<std::uint8_t, kCodeLimit> m_pixelOf{};
    std::array<std::uint16_t, kCodeLimit> m_prefix{};
    std::array<std::uint16_t, kCodeLimit> m_firstChild{};
    std::array<std::uint16_t, kCodeLimit> m_nextSibling{};
    mutable std::array<Step, kCodeLimit + 1> m_steps{};
    std::uint32_t m_nextCode = 0;
    int m_width = 0;
    std::vector<std::uint8_t>* m_chosen = nullptr;
    Bytes m_raw;
    std::uint64_t m_bits = 0;
    int m_bitCount = 0;
};

}  // namespace

double lossyBudget(int level) {
    return std::clamp(level, 0, kMaxLossy) * kBudgetPerLevel;
}

double lossyBound(int level) {
    return lossyBudget(level) * (1.0 + kCarriedError);
}

Perceived perceived(PaletteColour colour) {
    const std::array<float, 256>& linear = linearTable();
    const float r = linear[colour.red];
    const float g = linear[colour.green];
    const float b = linear[colour.blue];
    const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return {100.0f * (0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s),
            100.0f * (1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s),
            100.0f * (0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s)};
}

double perceivedDistance(PaletteColour one, PaletteColour other) {
    return std::sqrt(static_cast<double>(squared(perceived(one), perceived(other))));
}

namespace {

// The rows of `rows` (`width` values each) in the order of the four passes of interlacing:
// every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
template <class T>
std::vector<T> interlacedRows(std::span<const T> rows, int width, int height) {
    constexpr std::array<std::pair<int, int>, 4> kPasses{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
    std::vector<T> out;
    out.reserve(rows.size());
    const auto length = static_cast<std::size_t>(width);
    for (const auto& [first, step] : kPasses) {
        for (int y = first; y < height; y += step) {
            const auto row = rows.subspan(static_cast<std::size_t>(y) * length, length);
            out.insert(out.end(), row.begin(), row.end());
        }
    }
    return out;
}

}  // namespace

bool writeLossyImageData(const LossyImage& image, int level, OutputSink& sink, std::vector<std::uint8_t>* chosen) {
    const bool interlaced = image.interlaced && !image.indices.empty();
    if (level <= 0) {
        if (chosen != nullptr) chosen->assign(image.indices.begin(), image.indices.end());
        if (!interlaced) return writeImageData(image.indices, sink, image.codeSize);
        const std::vector<std::uint8_t> rows = interlacedRows(image.indices, image.width, image.height);
        return writeImageData(rows, sink, image.codeSize);
    }
    try {
        LossyImage ordered = image;
        ordered.codeSize = std::clamp(std::max(image.codeSize, smallestCodeSize(image.indices)),
                                      LzwEncoder::kSmallestCodeSize, LzwEncoder::kMinCodeSize);
        std::vector<std::uint8_t> indices;
        std::vector<std::uint8_t> behind;
        std::vector<std::uint8_t> wanted;
        std::vector<std::uint8_t> fixed;
        if (interlaced) {
            if (!image.fixed.empty()) {
                fixed = interlacedRows(image.fixed, image.width, image.height);
                ordered.fixed = fixed;
            }
            indices = interlacedRows(image.indices, image.width, image.height);
            ordered.indices = indices;
            if (!image.behind.empty()) {
                behind = interlacedRows(image.behind, image.width, image.height);
                ordered.behind = behind;
            }
            if (!image.wanted.empty()) {
                wanted = interlacedRows(image.wanted, image.width, image.height);
                ordered.wanted = wanted;
            }
        }
        const auto encoder = std::make_unique<LossyEncoder>(ordered, lossyBudget(level));
        Bytes data;
        data.reserve(LzwEncoder::maxImageDataBytes(image.indices.size()));
        std::vector<std::uint8_t> decoded;
        encoder->encode(data, chosen != nullptr ? &decoded : nullptr);
        if (chosen != nullptr) {
            if (!interlaced) {
                *chosen = std::move(decoded);
            } else {
                // Back into rows top-down: the passes' order, undone.
                std::vector<std::size_t> places(image.indices.size());
                std::iota(places.begin(), places.end(), std::size_t{0});
                const std::vector<std::size_t> order = interlacedRows(std::span<const std::size_t>(places),
                                                                      image.width, image.height);
                chosen->assign(image.indices.size(), 0);
                for (std::size_t i = 0; i < order.size(); ++i) (*chosen)[order[i]] = decoded[i];
            }
        }
        return sink.write(data);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace vantrel::gif
