#include "gif/FrameConversion.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <new>
#include <vector>

namespace vantrel::gif {

namespace {

constexpr int kKeyCount = 4096;  // 4 bits each of blue, green and red
constexpr int kPaletteSize = 256;

// A picture as a freshly made (black) bitmap shows it: coverage below 255 blends the
// colour over black, rounded to the nearest value.
inline std::uint8_t overBlack(std::uint8_t value, std::uint8_t coverage) {
    return static_cast<std::uint8_t>((value * coverage + 127) / 255);
}

// Calls visit(x, y, blue, green, red) for every pixel as rendered, rows top-down.
template <typename Visit>
void forEachPixel(const picture::Image& picture, Visit&& visit) {
    const int width = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* pixel = picture.row(y);
        if (picture.hasCoverage()) {
            const std::uint8_t* coverage = picture.coverageRow(y);
            for (int x = 0; x < width; ++x, pixel += 3) {
                visit(x, y, overBlack(pixel[0], coverage[x]), overBlack(pixel[1], coverage[x]),
                      overBlack(pixel[2], coverage[x]));
            }
        } else {
            for (int x = 0; x < width; ++x, pixel += 3) visit(x, y, pixel[0], pixel[1], pixel[2]);
        }
    }
}

inline int colourKey(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    return ((blue >> 4) << 8) | ((green >> 4) << 4) | (red >> 4);
}

std::size_t pixelCount(const picture::Image& picture) {
    return static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height());
}

// A count per key over all pixels (fewer than 2^32 within the limits). An opaque picture
// is counted into four tables in turn, so that neighbours of one colour, common in
// photographs, do not each wait for the other's count to be stored.
void countKeys(const picture::Image& picture, std::array<std::uint32_t, kKeyCount>& histogram) {
    if (picture.hasCoverage()) {
        forEachPixel(picture, [&](int, int, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
            ++histogram[colourKey(b, g, r)];
        });
        return;
    }
    constexpr int kTables = 4;
    std::vector<std::uint32_t> tables(kTables * kKeyCount);  // 64 KiB, too large for the stack
    std::uint32_t* const t = tables.data();
    const std::uint8_t* p = picture.data();
    const std::size_t n = pixelCount(picture);
    std::size_t i = 0;
    for (; i + kTables <= n; i += kTables, p += 3 * kTables) {
        ++t[colourKey(p[0], p[1], p[2])];
        ++t[kKeyCount + colourKey(p[3], p[4], p[5])];
        ++t[2 * kKeyCount + colourKey(p[6], p[7], p[8])];
        ++t[3 * kKeyCount + colourKey(p[9], p[10], p[11])];
    }
    for (; i < n; ++i, p += 3) ++t[colourKey(p[0], p[1], p[2])];
    for (int key = 0; key < kKeyCount; ++key) {
        histogram[key] = t[key] + t[kKeyCount + key] + t[2 * kKeyCount + key] + t[3 * kKeyCount + key];
    }
}

std::optional<PaletteImage> makePaletteImage(const picture::Image& picture) {
    PaletteImage image;
    image.width = picture.width();
    image.height = picture.height();
    try {
        image.indices.resize(static_cast<std::size_t>(picture.width()) *
                             static_cast<std::size_t>(picture.height()));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return image;
}

// The key list in the order the classic exchange sort leaves its first 256 entries. The
// sort: for i from 0, for every j after i, entries i and j change places when count[j]
// is strictly greater than count[i] at that moment. After pass i entry i is final, and
// the entries past the palette are only looked at as a set, so 256 passes are enough.
//
// A pass moves only the chain of entries that each exceed the one before, starting at
// entry i. Call an entry big when its count is at least T, the 256th largest count.
// Every chain reaches the big entries through the first big one after i, and from there
// on holds big entries only, so the small entries never change the order of the big
// ones, and each pass takes a big one. So the passes run on the big entries alone (in
// key order, usually little more than 256 of them); the small ones follow them.
struct KeyList {
    std::array<std::int32_t, kKeyCount> counts{};  // fits: at most 2^26 pixels
    std::array<std::uint16_t, kKeyCount> keys{};
    int size = 0;
};

void exchangeSortPasses(std::int32_t* counts, std::uint16_t* keys, int n, int passes) {
    // Count and key in one word, the count on top: `other` has the greater count exactly
    // when it is above `entry | 0xFFFF`. One compare and two selects per step, no branch.
    std::array<std::uint64_t, kKeyCount> entries;
    for (int j = 0; j < n; ++j) entries[j] = (static_cast<std::uint64_t>(counts[j]) << 16) | keys[j];
    for (int i = 0; i < passes; ++i) {
        // Entry i stays in a register during its pass; a swap leaves the old entry i at j.
        std::uint64_t entry = entries[i];
        for (int j = i + 1; j < n; ++j) {
            const std::uint64_t other = entries[j];
            const bool above = other > (entry | 0xFFFF);
            entries[j] = above ? entry : other;
            entry = above ? other : entry;
        }
        entries[i] = entry;
    }
    for (int j = 0; j < n; ++j) {
        counts[j] = static_cast<std::int32_t>(entries[j] >> 16);
        keys[j] = static_cast<std::uint16_t>(entries[j] & 0xFFFF);
    }
}

void sortForPalette(KeyList& list) {
    const int n = list.size;
    if (n <= kPaletteSize) {
        exchangeSortPasses(list.counts.data(), list.keys.data(), n, n - 1);
        return;
    }
    std::array<std::int32_t, kKeyCount> sorted = list.counts;
    std::nth_element(sorted.begin(), sorted.begin() + (kPaletteSize - 1), sorted.begin() + n,
                     std::greater<>());
    const std::int32_t threshold = sorted[kPaletteSize - 1];

    KeyList partitioned;
    int big = 0;
    int small = n;
    for (int i = 0; i < n; ++i) {
        const int at = list.counts[i] >= threshold ? big++ : --small;
        partitioned.counts[at] = list.counts[i];
        partitioned.keys[at] = list.keys[i];
    }
    exchangeSortPasses(partitioned.counts.data(), partitioned.keys.data(), big,
                       std::min(big - 1, kPaletteSize));
    partitioned.size = n;
    list = partitioned;
}

// Palette colour of a key: each channel's four bits as the top of a byte.
PaletteColour keyColour(int key) {
    return PaletteColour{static_cast<std::uint8_t>((key & 0xF) << 4),
                         static_cast<std::uint8_t>(((key >> 4) & 0xF) << 4),
                         static_cast<std::uint8_t>(((key >> 8) & 0xF) << 4)};
}

// Index of the palette entry nearest to `key` by squared distance; the first of equal
// distances wins. Distances are taken in steps of 16 (every channel is a multiple of 16),
// which orders them as the full values do and fits them in 16 bits; both passes below
// are plain minimum searches, which compilers turn into vector code.
std::uint8_t nearestEntry(int key, const std::array<std::int16_t, kPaletteSize>& reds,
                          const std::array<std::int16_t, kPaletteSize>& greens,
                          const std::array<std::int16_t, kPaletteSize>& blues) {
    const auto red = static_cast<std::int16_t>(key & 0xF);
    const auto green = static_cast<std::int16_t>((key >> 4) & 0xF);
    const auto blue = static_cast<std::int16_t>((key >> 8) & 0xF);
    std::array<std::int16_t, kPaletteSize> distances;
    std::int16_t best = std::numeric_limits<std::int16_t>::max();
    for (int p = 0; p < kPaletteSize; ++p) {
        const auto dr = static_cast<std::int16_t>(red - reds[p]);
        const auto dg = static_cast<std::int16_t>(green - greens[p]);
        const auto db = static_cast<std::int16_t>(blue - blues[p]);
        distances[p] = static_cast<std::int16_t>(dr * dr + dg * dg + db * db);
        best = std::min(best, distances[p]);
    }
    std::int16_t first = kPaletteSize;
    for (int p = 0; p < kPaletteSize; ++p) {
        first =
            std::min(first, distances[p] == best ? static_cast<std::int16_t>(p) : std::int16_t{kPaletteSize});
    }
    return static_cast<std::uint8_t>(first);
}

// The 8 x 8 ordered-dither thresholds, 0 to 63.
constexpr std::array<std::array<std::uint8_t, 8>, 8> kThresholds{{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

constexpr int kDitherLevels = 6;  // 64, 96, 128, 160, 192, 224

// Step (0 to 5) of the level that value c takes at threshold t.
constexpr int ditherStep(int c, int t) {
    if (c <= 64) return 0;
    const int q = c / 32;
    const int f = c % 32;
    const int level = std::min(2 * f < t ? 32 * q : 32 * (q + 1), 224);
    return (level - 64) / 32;
}

// Steps for every threshold and channel value, so a pixel costs three look-ups.
constexpr auto kDitherSteps = [] {
    std::array<std::array<std::uint8_t, 256>, 64> steps{};
    for (int t = 0; t < 64; ++t) {
        for (int c = 0; c < 256; ++c) steps[t][c] = static_cast<std::uint8_t>(ditherStep(c, t));
    }
    return steps;
}();

}  // namespace

std::optional<PaletteImage> convertPopular(const picture::Image& picture) {
    if (picture.empty()) return std::nullopt;
    std::optional<PaletteImage> image = makePaletteImage(picture);
    if (!image) return std::nullopt;

    KeyList list;
    std::array<std::uint32_t, kKeyCount> histogram{};
    countKeys(picture, histogram);
    for (int key = 0; key < kKeyCount; ++key) {
        if (histogram[key] == 0) continue;
        list.counts[list.size] = static_cast<std::int32_t>(histogram[key]);
        list.keys[list.size] = static_cast<std::uint16_t>(key);
        ++list.size;
    }
    sortForPalette(list);

    // Entries 0 to 255 are the palette (black past the end of a short list); every key
    // further down the list takes its nearest palette colour.
    std::array<std::uint8_t, kKeyCount> indexOfKey{};
    const int paletteEntries = std::min(list.size, kPaletteSize);
    std::array<std::int16_t, kPaletteSize> reds{}, greens{}, blues{};
    for (int i = 0; i < paletteEntries; ++i) {
        const int key = list.keys[i];
        image->colours[i] = keyColour(key);
        indexOfKey[key] = static_cast<std::uint8_t>(i);
        reds[i] = static_cast<std::int16_t>(key & 0xF);
        greens[i] = static_cast<std::int16_t>((key >> 4) & 0xF);
        blues[i] = static_cast<std::int16_t>((key >> 8) & 0xF);
    }
    for (int i = paletteEntries; i < list.size; ++i) {
        indexOfKey[list.keys[i]] = nearestEntry(list.keys[i], reds, greens, blues);
    }

    std::uint8_t* out = image->indices.data();
    if (picture.hasCoverage()) {
        forEachPixel(picture, [&](int, int, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
            *out++ = indexOfKey[colourKey(b, g, r)];
        });
    } else {
        const std::uint8_t* pixel = picture.data();
        for (std::size_t i = 0, n = pixelCount(picture); i < n; ++i, pixel += 3) {
            out[i] = indexOfKey[colourKey(pixel[0], pixel[1], pixel[2])];
        }
    }
    return image;
}

std::optional<PaletteImage> convertDithered(const picture::Image& picture) {
    if (picture.empty()) return std::nullopt;
    std::optional<PaletteImage> image = makePaletteImage(picture);
    if (!image) return std::nullopt;

    for (int r = 0; r < kDitherLevels; ++r) {
        for (int g = 0; g < kDitherLevels; ++g) {
            for (int b = 0; b < kDitherLevels; ++b) {
                image->colours[36 * r + 6 * g + b] = PaletteColour{static_cast<std::uint8_t>(64 + 32 * r),
                                                                   static_cast<std::uint8_t>(64 + 32 * g),
                                                                   static_cast<std::uint8_t>(64 + 32 * b)};
            }
        }
    }

    // Matrix rows are counted from the bottom row of the picture.
    const int height = picture.height();
    std::uint8_t* out = image->indices.data();
    forEachPixel(picture, [&](int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        const int t = kThresholds[(height - 1 - y) % 8][x % 8];
        const auto& steps = kDitherSteps[t];
        *out++ = static_cast<std::uint8_t>(36 * steps[r] + 6 * steps[g] + steps[b]);
    });
    return image;
}

}  // namespace vantrel::gif
