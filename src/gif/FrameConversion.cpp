#include "gif/FrameConversion.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "gif/Parallel.h"

namespace vantrel::gif {

using picture::PixelView;

namespace {

constexpr int kKeyCount = 4096;  // 4 bits each of blue, green and red
constexpr int kPaletteSize = 256;

// Calls visit(x, y, blue, green, red) for every pixel of rows [fromY, toY) as rendered.
template <typename Visit>
void forEachPixel(const PixelView& picture, int fromY, int toY, Visit&& visit) {
    const int width = picture.width;
    for (int y = fromY; y < toY; ++y) {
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

// Key of a colour: the top four bits of blue, green and red, in that order from the top.
inline int colourKey(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    return ((blue >> 4) << 8) | ((green >> 4) << 4) | (red >> 4);
}

// Palette colour of a key: each channel's four bits as the top of a byte.
PaletteColour keyColour(int key) {
    return PaletteColour{static_cast<std::uint8_t>((key & 0xF) << 4),
                         static_cast<std::uint8_t>(((key >> 4) & 0xF) << 4),
                         static_cast<std::uint8_t>(((key >> 8) & 0xF) << 4)};
}

// Frames from this many pixels on have their rows split among threads: below it the
// threads cost more to start than they save.
constexpr std::size_t kPixelsPerThread = std::size_t{1} << 18;

// The rows [first, end) of band `band` out of `bands`.
std::pair<int, int> bandRows(int height, std::size_t band, std::size_t bands) {
    const auto rows = static_cast<std::size_t>(height);
    return {static_cast<int>(rows * band / bands), static_cast<int>(rows * (band + 1) / bands)};
}

// A count per key. An opaque picture is counted into four tables in turn, so that
// neighbours of one colour, common in photographs, do not each wait for the other's
// count to be stored. Fewer than 2^32 pixels within the limits.
using Histograms = std::array<std::array<std::uint32_t, kKeyCount>, 4>;

// Runs work(band) for every band, on the pool's workers and the calling thread; a single
// band right here, without taking any memory (and without a pool).
template <typename Work>
void forEachBand(WorkerPool* pool, int bands, const Work& work) {
    if (bands <= 1) {
        work(std::size_t{0});
    } else {
        pool->runParts(static_cast<std::size_t>(bands), bands - 1, work);
    }
}

void countBand(const PixelView& picture, int fromY, int toY, Histograms& tables) {
    if (picture.hasCoverage()) {
        forEachPixel(picture, fromY, toY, [&](int, int, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
            ++tables[0][colourKey(b, g, r)];
        });
        return;
    }
    // Rows that lie back to back are one run; otherwise each row is one.
    const bool oneRun = picture.contiguous();
    const int runs = oneRun ? (fromY < toY ? 1 : 0) : toY - fromY;
    const std::size_t runPixels = oneRun ? static_cast<std::size_t>(toY - fromY) * picture.width
                                         : static_cast<std::size_t>(picture.width);
    for (int run = 0; run < runs; ++run) {
        const std::uint8_t* p = picture.row(fromY + run);
        std::size_t i = 0;
        for (; i + 4 <= runPixels; i += 4, p += 12) {
            ++tables[0][colourKey(p[0], p[1], p[2])];
            ++tables[1][colourKey(p[3], p[4], p[5])];
            ++tables[2][colourKey(p[6], p[7], p[8])];
            ++tables[3][colourKey(p[9], p[10], p[11])];
        }
        for (; i < runPixels; ++i, p += 3) ++tables[0][colourKey(p[0], p[1], p[2])];
    }
}

}  // namespace

// Everything the popular-colour reduction works in, about 140 KiB, taken from the heap
// in one piece rather than from the caller's stack. Only the histograms need clearing
// before a run; every other table is written before it is read.
struct PreparedConversion::PopularWork {
    Histograms histograms;
    // The keys seen, with their counts (at most 2^26, so they fit in 31 bits).
    std::array<std::int32_t, kKeyCount> counts;
    std::array<std::uint16_t, kKeyCount> keys;
    int size = 0;
    std::array<std::int32_t, kKeyCount> scratch;
    std::array<std::uint64_t, kKeyCount> entries;
    std::array<std::uint8_t, kKeyCount> indexOfKey;
};

namespace {

using PopularWork = PreparedConversion::PopularWork;

void countKeys(const PixelView& picture, int threads, WorkerPool* pool, PopularWork& work) {
    Histograms& tables = work.histograms;
    for (auto& table : tables) table.fill(0);
    if (threads <= 1) {
        countBand(picture, 0, picture.height, tables);
    } else {
        // Each band counts into tables of its own, then adds them to the shared ones;
        // sums do not depend on the order of the adding.
        std::mutex merging;
        forEachBand(pool, threads, [&](std::size_t band) {
            Histograms own{};
            const auto [fromY, toY] = bandRows(picture.height, band, static_cast<std::size_t>(threads));
            countBand(picture, fromY, toY, own);
            for (int key = 0; key < kKeyCount; ++key) own[0][key] += own[1][key] + own[2][key] + own[3][key];
            const std::lock_guard lock(merging);
            for (int key = 0; key < kKeyCount; ++key) tables[0][key] += own[0][key];
        });
    }
    work.size = 0;
    for (int key = 0; key < kKeyCount; ++key) {
        const std::uint32_t count = tables[0][key] + tables[1][key] + tables[2][key] + tables[3][key];
        if (count == 0) continue;
        work.counts[work.size] = static_cast<std::int32_t>(count);
        work.keys[work.size] = static_cast<std::uint16_t>(key);
        ++work.size;
    }
}

// One step of a pass: when `other` is above `entry | 0xFFFF`, the two change places.
// About one step in five swaps, at no pattern a branch predictor could learn, so the
// swap is done with conditional moves (which compilers will not always choose).
inline void takeIfAbove(std::uint64_t& entry, std::uint64_t& other) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    const std::uint64_t bar = entry | 0xFFFF;
    const std::uint64_t held = entry;
    asm("cmpq %[bar], %[other]\n\t"
        "cmovaq %[other], %[entry]\n\t"
        "cmovaq %[held], %[other]"
        : [entry] "+&r"(entry), [other] "+&r"(other)
        : [bar] "r"(bar), [held] "r"(held)
        : "cc");
#else
    if (other > (entry | 0xFFFF)) std::swap(entry, other);
#endif
}

// Runs `passes` passes of the exchange sort on the first n entries: pass i swaps entry i
// with every later entry whose count is strictly greater than entry i's at that moment.
void exchangeSortPasses(PopularWork& work, int n, int passes) {
    // Count and key in one word, the count on top: `other` has the greater count exactly
    // when it is above `entry | 0xFFFF`.
    std::uint64_t* const entries = work.entries.data();
    for (int j = 0; j < n; ++j)
        entries[j] = (static_cast<std::uint64_t>(work.counts[j]) << 16) | work.keys[j];
    for (int i = 0; i < passes; ++i) {
        // Entry i stays in a register during its pass; a swap leaves the old entry i at j.
        std::uint64_t entry = entries[i];
        for (int j = i + 1; j < n; ++j) {
            std::uint64_t stays = entries[j];
            takeIfAbove(entry, stays);
            entries[j] = stays;
        }
        entries[i] = entry;
    }
    for (int j = 0; j < n; ++j) {
        work.counts[j] = static_cast<std::int32_t>(entries[j] >> 16);
        work.keys[j] = static_cast<std::uint16_t>(entries[j] & 0xFFFF);
    }
}

// Puts the key list in the order that the classic exchange sort leaves its first 256
// entries in. After pass i of that sort entry i is final, and the entries past the
// palette are only looked at as a set, so 256 passes are enough.
//
// A pass moves only the chain of entries that each exceed the one before, starting at
// entry i. Call an entry big when its count is at least T, the 256th largest count.
// Every chain reaches the big entries through the first big one after i, and from there
// on holds big entries only, so the small entries never change the order of the big
// ones, and each pass takes a big one. So the passes run on the big entries alone (in
// key order, usually little more than 256 of them); the small ones follow them.
void sortForPalette(PopularWork& work) {
    const int n = work.size;
    if (n <= kPaletteSize) {
        exchangeSortPasses(work, n, n - 1);
        return;
    }
    std::copy_n(work.counts.begin(), n, work.scratch.begin());
    std::nth_element(work.scratch.begin(), work.scratch.begin() + (kPaletteSize - 1),
                     work.scratch.begin() + n, std::greater<>());
    const std::int32_t threshold = work.scratch[kPaletteSize - 1];

    // Big entries to the front in key order, small ones behind them (in any order); the
    // entries array serves as the staging place for the keys.
    int big = 0;
    for (int i = 0; i < n; ++i) {
        if (work.counts[i] >= threshold) ++big;
    }
    int front = 0;
    int back = big;
    for (int i = 0; i < n; ++i) {
        const int at = work.counts[i] >= threshold ? front++ : back++;
        work.scratch[at] = work.counts[i];
        work.entries[at] = work.keys[i];
    }
    std::copy_n(work.scratch.begin(), n, work.counts.begin());
    for (int i = 0; i < n; ++i) work.keys[i] = static_cast<std::uint16_t>(work.entries[i]);
    exchangeSortPasses(work, big, std::min(big - 1, kPaletteSize));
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

void mapBand(const PixelView& picture, int fromY, int toY, const std::uint8_t* indexOfKey,
             std::uint8_t* indices) {
    const auto width = static_cast<std::size_t>(picture.width);
    std::uint8_t* out = indices + static_cast<std::size_t>(fromY) * width;
    if (picture.hasCoverage()) {
        forEachPixel(picture, fromY, toY, [&](int, int, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
            *out++ = indexOfKey[colourKey(b, g, r)];
        });
        return;
    }
    for (int y = fromY; y < toY; ++y, out += width) {
        const std::uint8_t* pixel = picture.row(y);
        for (std::size_t x = 0; x < width; ++x, pixel += 3) {
            out[x] = indexOfKey[colourKey(pixel[0], pixel[1], pixel[2])];
        }
    }
}

void reducePopular(const PixelView& picture, int threads, WorkerPool* pool, PopularWork& work,
                   PaletteImage& image) {
    countKeys(picture, threads, pool, work);
    sortForPalette(work);

    // Entries 0 to 255 are the palette (black past the end of a short list); every key
    // further down the list takes its nearest palette colour.
    std::uint8_t* const indexOfKey = work.indexOfKey.data();
    const int paletteEntries = std::min(work.size, kPaletteSize);
    std::array<std::int16_t, kPaletteSize> reds{}, greens{}, blues{};
    image.colours.fill(PaletteColour{});
    for (int i = 0; i < paletteEntries; ++i) {
        const int key = work.keys[i];
        image.colours[i] = keyColour(key);
        indexOfKey[key] = static_cast<std::uint8_t>(i);
        reds[i] = static_cast<std::int16_t>(key & 0xF);
        greens[i] = static_cast<std::int16_t>((key >> 4) & 0xF);
        blues[i] = static_cast<std::int16_t>((key >> 8) & 0xF);
    }
    for (int i = paletteEntries; i < work.size; ++i) {
        indexOfKey[work.keys[i]] = nearestEntry(work.keys[i], reds, greens, blues);
    }

    forEachBand(pool, threads, [&](std::size_t band) {
        const auto [fromY, toY] = bandRows(picture.height, band, static_cast<std::size_t>(threads));
        mapBand(picture, fromY, toY, indexOfKey, image.indices.data());
    });
}

void ditherBand(const PixelView& picture, int fromY, int toY, std::uint8_t* indices) {
    // Matrix rows are counted from the bottom row of the picture.
    const int height = picture.height;
    std::uint8_t* out = indices + static_cast<std::size_t>(fromY) * static_cast<std::size_t>(picture.width);
    forEachPixel(picture, fromY, toY, [&](int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        const int t = kThresholds[(height - 1 - y) % 8][x % 8];
        const auto& steps = kDitherSteps[t];
        *out++ = static_cast<std::uint8_t>(36 * steps[r] + 6 * steps[g] + steps[b]);
    });
}

void reduceDithered(const PixelView& picture, int threads, WorkerPool* pool, PaletteImage& image) {
    image.colours.fill(PaletteColour{});
    for (int r = 0; r < kDitherLevels; ++r) {
        for (int g = 0; g < kDitherLevels; ++g) {
            for (int b = 0; b < kDitherLevels; ++b) {
                image.colours[36 * r + 6 * g + b] = PaletteColour{static_cast<std::uint8_t>(64 + 32 * r),
                                                                  static_cast<std::uint8_t>(64 + 32 * g),
                                                                  static_cast<std::uint8_t>(64 + 32 * b)};
            }
        }
    }
    forEachBand(pool, threads, [&](std::size_t band) {
        const auto [fromY, toY] = bandRows(picture.height, band, static_cast<std::size_t>(threads));
        ditherBand(picture, fromY, toY, image.indices.data());
    });
}

}  // namespace

PreparedConversion::PreparedConversion(PaletteImage image, Reduction reduction,
                                       std::unique_ptr<PopularWork> work)
    : m_image(std::move(image)), m_reduction(reduction), m_work(std::move(work)) {}
PreparedConversion::PreparedConversion(PreparedConversion&&) noexcept = default;
PreparedConversion& PreparedConversion::operator=(PreparedConversion&&) noexcept = default;
PreparedConversion::~PreparedConversion() = default;

std::optional<PreparedConversion> PreparedConversion::prepare(int width, int height, Reduction reduction,
                                                              Workspace workspace) {
    if (width <= 0 || height <= 0) return std::nullopt;
    PaletteImage image;
    image.width = width;
    image.height = height;
    std::unique_ptr<PopularWork> work;
    try {
        image.indices =
            std::vector<std::uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        if (reduction == Reduction::PopularColours && workspace == Workspace::Heap)
            work.reset(new PopularWork);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return PreparedConversion(std::move(image), reduction, std::move(work));
}

bool PreparedConversion::wantsThreads(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) >= 2 * kPixelsPerThread;
}

void PreparedConversion::run(const PixelView& pixels, Threads threads, WorkerPool* pool) {
    // One band needs no pool: a worker's conversion (Threads::One) does not even reach for
    // the process's.
    int bands = 1;
    if (threads == Threads::AsWorthwhile) {
        if (pool == nullptr) pool = &sharedWorkers();
        bands = threadsFor(static_cast<std::size_t>(pixels.height), static_cast<std::size_t>(pixels.width),
                           kPixelsPerThread);
        bands = std::min(bands, pool->maxThreads() + 1);
    }
    if (m_reduction == Reduction::PopularColours && m_work) {
        reducePopular(pixels, bands, pool, *m_work, m_image);
    } else if (m_reduction == Reduction::PopularColours) {
        PopularWork work;
        reducePopular(pixels, bands, pool, work, m_image);
    } else {
        reduceDithered(pixels, bands, pool, m_image);
    }
}

std::optional<PaletteImage> convertFrame(const PixelView& pixels, Reduction reduction) {
    if (pixels.empty()) return std::nullopt;
    std::optional<PreparedConversion> conversion =
        PreparedConversion::prepare(pixels.width, pixels.height, reduction);
    if (!conversion) return std::nullopt;
    conversion->run(pixels, Threads::AsWorthwhile, nullptr);
    return conversion->take();
}

}  // namespace vantrel::gif
