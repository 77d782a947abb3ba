// The two reductions: hand-made cases for the rules that are easy to get subtly wrong,
// and straightforward reference conversions (the full exchange sort, a plain nearest
// search, the dither formula) on pictures with thousands of colours.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "GifTestSupport.h"
#include "gif/FrameConversion.h"

namespace vantrel::gif {
namespace {

using giftest::makeImage;
using giftest::pixelOf;
using giftest::Rgb;

// Clearing the low four bits takes each channel down to a multiple of 16, so 0x9B becomes 0x90 and
// 255 becomes 240. That is the colour a kept key must have in the palette.
PaletteColour rounded(Rgb c) {
    return PaletteColour{static_cast<std::uint8_t>(c.red & 0xF0), static_cast<std::uint8_t>(c.green & 0xF0),
                         static_cast<std::uint8_t>(c.blue & 0xF0)};
}

// Indices lie row by row from the top left without padding. The cast comes before the
// multiplication so the offset is computed as size_t. There is no range check: x and y must lie
// inside the picture.
std::uint8_t at(const PaletteImage& image, int x, int y) {
    return image.indices[static_cast<std::size_t>(y) * image.width + x];
}

PaletteImage popular(const picture::Image& picture) {
    // An empty result is reported by the expectation and swapped for a default image, so the
    // caller gets a value without dereferencing an empty optional.
    std::optional<PaletteImage> image = convertPopular(picture);
    EXPECT_TRUE(image);
    return image.value_or(PaletteImage{});
}

PaletteImage dithered(const picture::Image& picture) {
    std::optional<PaletteImage> image = convertDithered(picture);
    EXPECT_TRUE(image);
    return image.value_or(PaletteImage{});
}

// The popular-colour reduction as the rules state it, the slow way.
PaletteImage referencePopular(const picture::Image& picture) {
    // The key is a three-digit number in base 16 with blue as the highest digit and red as the
    // lowest: (0x9B, 0x47, 0xFE) gives 15 * 256 + 4 * 16 + 9 = 3913. The digit order matters
    // beyond lookup, because it sets the starting order of the list that is sorted below.
    const auto keyOf = [](Rgb c) { return (c.blue / 16) * 256 + (c.green / 16) * 16 + c.red / 16; };
    std::vector<int> counts(4096);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) ++counts[keyOf(pixelOf(picture, x, y))];
    }
    std::vector<std::pair<int, int>> list;  // key, count
    // Keys enter in ascending order. The exchange sort is not stable, so the final place of equal
    // counts depends on this starting order.
    for (int key = 0; key < 4096; ++key) {
        if (counts[key] != 0) list.emplace_back(key, counts[key]);
    }
    const int n = static_cast<int>(list.size());
    // Replacing this with std::sort or std::stable_sort would change the palette order among equal
    // counts. The strict comparison never swaps two equal counts directly, but a swap with a
    // larger count can still carry one past the other.
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (list[j].second > list[i].second) std::swap(list[i], list[j]);
        }
    }
    PaletteImage out;
    out.width = picture.width();
    out.height = picture.height();
    // Inverse of keyOf down to the lost low bits: key 3913 gives red 9 * 16 = 144, green 4 * 16 =
    // 64 and blue 15 * 16 = 240.
    const auto colourOf = [](int key) {
        return PaletteColour{static_cast<std::uint8_t>((key % 16) * 16),
                             static_cast<std::uint8_t>((key / 16 % 16) * 16),
                             static_cast<std::uint8_t>((key / 256) * 16)};
    };
    // With fewer than 256 keys the remaining entries keep their default value, which the
    // comparison of whole palettes also covers.
    for (int i = 0; i < std::min(n, 256); ++i) out.colours[i] = colourOf(list[i].first);
    std::vector<int> indexOf(4096);
    for (int i = 0; i < n; ++i) {
        if (i < 256) {
            indexOf[list[i].first] = i;
            continue;
        }
        const PaletteColour c = colourOf(list[i].first);
        // The start value is above the largest possible distance, 3 * 240 * 240 = 172800, so entry
        // 0 always replaces it. The strict comparison below then leaves equal distances with the
        // lower index.
        long best = 1000000000;
        int bestIndex = 0;
        // All 256 entries are filled here, because this point is reached only for the 257th key
        // and later ones.
        for (int p = 0; p < 256; ++p) {
            const long dr = c.red - out.colours[p].red, dg = c.green - out.colours[p].green,
                       db = c.blue - out.colours[p].blue;
            const long d = dr * dr + dg * dg + db * db;
            if (d < best) {
                best = d;
                bestIndex = p;
            }
        }
        indexOf[list[i].first] = bestIndex;
    }
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            out.indices.push_back(static_cast<std::uint8_t>(indexOf[keyOf(pixelOf(picture, x, y))]));
    }
    return out;
}

// A picture with up to `keys` distinct keys and uneven counts, with all 8 bits of every
// channel varying (so rounding shows).
picture::Image noisyPicture(int width, int height, int channelSpread, std::uint32_t seed) {
    std::mt19937 random(seed);
    return makeImage(width, height, [&](int x, int y) {
        const int spread = channelSpread;
        // Adds noise centred on the base value: a spread of 60 gives offsets from -30 to 29. The
        // clamp keeps sums outside 0 to 255 from wrapping round in the cast.
        const auto channel = [&](int base) {
            return static_cast<std::uint8_t>(
                std::clamp(base + static_cast<int>(random() % spread) - spread / 2, 0, 255));
        };
        // Braced initialisers are evaluated from left to right, so red, green and blue draw from
        // the generator in a fixed order and a seed gives the same picture on each run.
        return Rgb{channel(x * 255 / width), channel(y * 255 / height), channel(128)};
    });
}

TEST(PopularColours, AtMost256KeysAreKeptExactly) {
    // 16 reds x 16 greens = 256 keys, every pixel's low bits different.
    const picture::Image picture = makeImage(64, 64, [](int x, int y) {
        // The added parts are at most 15 and 6, so they stay in the low four bits and do not
        // change the key. Blue runs from 200 to 202, which is 0xC0 after rounding, so it adds no
        // further keys.
        return Rgb{static_cast<std::uint8_t>((x % 16) * 16 + y % 16),
                   static_cast<std::uint8_t>((y % 16) * 16 + x % 7), static_cast<std::uint8_t>(200 + x % 3)};
    });
    const PaletteImage image = popular(picture);
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Each key occurs 16 times, so the palette order rests on ties alone. Comparing the
            // colour behind the index keeps this test independent of that order.
            ASSERT_EQ(image.colours[at(image, x, y)], rounded(pixelOf(picture, x, y))) << x << "," << y;
        }
    }
}

TEST(PopularColours, MatchesTheReferenceWithThousandsOfKeys) {
    // The spread of 2 puts blue at 127 or 128, on either side of a key boundary (7 and 8), while
    // 256 scatters the channels widely.
    for (const auto& [width, height, spread] :
         {std::tuple{61, 47, 60}, std::tuple{200, 150, 256}, std::tuple{33, 9, 2}}) {
        const picture::Image picture = noisyPicture(width, height, spread, 99u + width);
        const PaletteImage image = popular(picture);
        const PaletteImage expected = referencePopular(picture);
        // The palette shows errors in counting and sorting, the indices show errors in the mapping
        // of pixels.
        EXPECT_EQ(image.colours, expected.colours) << width;
        EXPECT_EQ(image.indices, expected.indices) << width;
    }
}

// Every key present with counts of 1 to 3 in random order: ties everywhere, at the
// 256th count too.
TEST(PopularColours, MatchesTheReferenceWhenCountsTie) {
    std::mt19937 random(4);
    std::vector<Rgb> pixels;
    for (int key = 0; key < 4096; ++key) {
        // The bits are laid out as in referencePopular: red lowest, blue highest. The noise in red
        // stays in the low four bits, so the copies still count for this key.
        const Rgb c{static_cast<std::uint8_t>((key & 0xF) << 4 | (random() & 0xF)),
                    static_cast<std::uint8_t>(((key >> 4) & 0xF) << 4),
                    static_cast<std::uint8_t>((key >> 8) << 4)};
        pixels.insert(pixels.end(), 1 + random() % 3, c);
    }
    std::shuffle(pixels.begin(), pixels.end(), random);
    const int width = 97;
    // The division drops up to 96 shuffled pixels that do not fill a row. That does no harm to the
    // comparison, since both sides count the same finished picture.
    const int height = static_cast<int>(pixels.size()) / width;
    const picture::Image picture = makeImage(
        width, height, [&](int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; });
    const PaletteImage image = popular(picture);
    const PaletteImage expected = referencePopular(picture);
    EXPECT_EQ(image.colours, expected.colours);
    EXPECT_EQ(image.indices, expected.indices);
}

// Trace of the exchange sort: A5 B7 C7 D9 becomes B7 A5 C7 D9, then D9 A5 C7 B7, then D9 C7 A5 B7,
// then D9 C7 B7 A5. C ends before B although B came first, which a stable sort would not give.
TEST(PopularColours, EqualCountsKeepTheExchangeSortOrder) {
    // Keys A < B < C < D (reds 0x00, 0x10, 0x20, 0x30) with counts 5, 7, 7, 9.
    const int counts[] = {5, 7, 7, 9};
    std::vector<std::uint8_t> reds;
    for (int k = 0; k < 4; ++k)
        reds.insert(reds.end(), static_cast<std::size_t>(counts[k]), static_cast<std::uint8_t>(k * 16));
    const picture::Image picture = makeImage(static_cast<int>(reds.size()), 1, [&](int x, int) {
        return Rgb{reds[static_cast<std::size_t>(x)], 0, 0};
    });
    const PaletteImage image = popular(picture);
    EXPECT_EQ(image.colours[0], (PaletteColour{0x30, 0, 0}));  // D
    EXPECT_EQ(image.colours[1], (PaletteColour{0x20, 0, 0}));  // C
    EXPECT_EQ(image.colours[2], (PaletteColour{0x10, 0, 0}));  // B
    EXPECT_EQ(image.colours[3], (PaletteColour{0x00, 0, 0}));  // A
    EXPECT_EQ(image.colours[4], (PaletteColour{0, 0, 0}));
}

TEST(PopularColours, OneColourPicture) {
    const PaletteImage image = popular(makeImage(5, 3, [](int, int) { return Rgb{0x9B, 0x47, 0xFE}; }));
    EXPECT_EQ(image.colours[0], (PaletteColour{0x90, 0x40, 0xF0}));
    // One key fills one entry; the unused rest must stay at the default colour.
    for (int i = 1; i < 256; ++i) EXPECT_EQ(image.colours[i], PaletteColour{}) << i;
    EXPECT_EQ(image.indices, std::vector<std::uint8_t>(15, 0));
}

// 256 palette keys seen at least twice, then keys seen once that take their nearest
// palette entry; a key at equal distance from two entries takes the lower index.
TEST(PopularColours, KeysBeyondThePaletteTakeTheNearestEntry) {
    std::vector<Rgb> pixels;
    // The palette: a 16 x 16 grid of reds and greens at blue 0, except that the corner
    // (240, 240, 0) is replaced by pure blue (0, 0, 240), seen three times: entry 0.
    for (int i = 0; i < 3; ++i) pixels.push_back(Rgb{0, 0, 0xF0});
    for (int g = 0; g < 16; ++g) {
        for (int r = 0; r < 16; ++r) {
            // The corner is left out here so that it occurs once in the whole picture and falls
            // behind the keys seen twice.
            if (g == 15 && r == 15) continue;
            pixels.push_back(Rgb{static_cast<std::uint8_t>(r * 16), static_cast<std::uint8_t>(g * 16), 0});
            // Together with blue this makes 255 + 1 = 256 keys seen at least twice, exactly a full
            // palette.
            pixels.push_back(pixels.back());
        }
    }
    // Its squared distance to (0, 0, 240) is 32 * 32 = 1024, to black 208 * 208 = 43264.
    const Rgb nearBlue{0, 0, 0xD0};   // nearest is the pure blue, far from everything else
    const Rgb corner{0xF0, 0xF0, 0};  // (224, 240, 0) and (240, 224, 0) are equally near
    pixels.insert(pixels.end(), {nearBlue, corner});
    const picture::Image picture = makeImage(static_cast<int>(pixels.size()), 1,
                                             [&](int x, int) { return pixels[static_cast<std::size_t>(x)]; });
    const PaletteImage image = popular(picture);
    const int n = static_cast<int>(pixels.size());

    EXPECT_EQ(image.colours[0], (PaletteColour{0, 0, 0xF0}));
    EXPECT_EQ(at(image, n - 2, 0), 0);
    int lowerNeighbour = -1;
    // Walking down from 255 leaves the lowest matching index in the variable. If neither neighbour
    // were in the palette, the -1 would make the last check fail.
    for (int p = 255; p >= 0; --p) {
        if (image.colours[p] == PaletteColour{0xE0, 0xF0, 0} ||
            image.colours[p] == PaletteColour{0xF0, 0xE0, 0}) {
            lowerNeighbour = p;
        }
    }
    EXPECT_EQ(at(image, n - 1, 0), lowerNeighbour);
}

TEST(Conversions, WhiteAndBlackInBothReductions) {
    const picture::Image picture = makeImage(2, 1, [](int x, int) {
        return x == 0 ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
    });
    const PaletteImage p = popular(picture);
    EXPECT_EQ(p.colours[at(p, 0, 0)], (PaletteColour{240, 240, 240}));
    EXPECT_EQ(p.colours[at(p, 1, 0)], (PaletteColour{0, 0, 0}));
    const PaletteImage d = dithered(picture);
    // The dithered palette runs from 64 to 224 per channel, so white and black land on its ends,
    // not on 240 and 0.
    EXPECT_EQ(d.colours[at(d, 0, 0)], (PaletteColour{224, 224, 224}));
    EXPECT_EQ(d.colours[at(d, 1, 0)], (PaletteColour{64, 64, 64}));
    EXPECT_EQ(at(d, 1, 0), 0);
}

TEST(Dithering, FixedPalette) {
    const PaletteImage d = dithered(makeImage(1, 1, [](int, int) { return Rgb{}; }));
    EXPECT_EQ(d.colours[0], (PaletteColour{64, 64, 64}));
    // An index is 36 * red + 6 * green + blue, each a level from 0 to 5 that stands for 64 + 32 *
    // level. Levels 1, 2 and 3 give 96, 128 and 160; the last entry is 36 * 5 + 6 * 5 + 5 = 215.
    EXPECT_EQ(d.colours[36 * 1 + 6 * 2 + 3], (PaletteColour{96, 128, 160}));
    EXPECT_EQ(d.colours[215], (PaletteColour{224, 224, 224}));
    for (int i = 216; i < 256; ++i) EXPECT_EQ(d.colours[i], PaletteColour{}) << i;
}

// 96 rises to 128 only where the threshold is 0: column 0 mod 8 of the rows 0 mod 8
// counted from the bottom (here rows 9 and 1 of a picture 10 rows high).
TEST(Dithering, NinetySixRisesOnlyAtThresholdZero) {
    // 96 is 3 * 32 with remainder 0, so any threshold above 0 keeps it at 96. The width of 17
    // reaches columns 0, 8 and 16, which shows that the pattern repeats.
    const PaletteImage d = dithered(makeImage(17, 10, [](int, int) { return Rgb{96, 96, 96}; }));
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 17; ++x) {
            const bool zero = (y == 9 || y == 1) && x % 8 == 0;
            const PaletteColour expected = zero ? PaletteColour{128, 128, 128} : PaletteColour{96, 96, 96};
            EXPECT_EQ(d.colours[at(d, x, y)], expected) << x << "," << y;
        }
    }
}

TEST(Dithering, MatchesTheFormula) {
    // Holds each threshold from 0 to 63 once. Row 0 belongs to the bottom row of the picture, as
    // the lookup below turns y round.
    static constexpr int kMatrix[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
        {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
    };
    const picture::Image picture = noisyPicture(45, 21, 256, 5);
    const PaletteImage d = dithered(picture);
    for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 45; ++x) {
            const int t = kMatrix[(21 - 1 - y) % 8][x % 8];
            // Rises to the next step when twice the remainder reaches the threshold: 100 is 3 * 32
            // + 4, so it becomes 128 for thresholds up to 8 and 96 from 9 on. Values up to 64
            // ignore the threshold.
            const auto level = [t](int c) {
                if (c <= 64) return 64;
                const int q = c / 32, f = c % 32;
                // The limit matters from 224 upwards, where rising would give 256, a level the
                // palette does not have.
                return std::min(2 * f < t ? 32 * q : 32 * (q + 1), 224);
            };
            const Rgb c = pixelOf(picture, x, y);
            // Each product is formed before its division, and level minus 64 is a multiple of 32,
            // so nothing is lost: red level 96 adds 36.
            const int index =
                36 * (level(c.red) - 64) / 32 + 6 * (level(c.green) - 64) / 32 + (level(c.blue) - 64) / 32;
            ASSERT_EQ(at(d, x, y), index) << x << "," << y;
        }
    }
}

// Parts with coverage below 255 show as drawn over black.
TEST(Conversions, CoverageBlendsOverBlack) {
    picture::Image picture = makeImage(3, 1, [](int, int) { return Rgb{255, 255, 255}; });
    ASSERT_TRUE(picture.addCoverage());
    // Only the first two pixels are changed; the third keeps the value addCoverage gave it and
    // must come out as full white.
    picture.coverage()[0] = 0;
    picture.coverage()[1] = 128;  // 255 * 128 / 255 = 128
    const PaletteImage p = popular(picture);
    EXPECT_EQ(p.colours[at(p, 0, 0)], (PaletteColour{0, 0, 0}));
    EXPECT_EQ(p.colours[at(p, 1, 0)], (PaletteColour{128, 128, 128}));
    EXPECT_EQ(p.colours[at(p, 2, 0)], (PaletteColour{240, 240, 240}));
    const PaletteImage d = dithered(picture);
    // Zero coverage turns white into black, which the dithering lifts to 64 in each channel, the
    // colour of entry 0.
    EXPECT_EQ(at(d, 0, 0), 0);
}

}  // namespace
}  // namespace vantrel::gif
