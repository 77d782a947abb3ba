/*
 * Checks picture scaling, whole and in part, with the averaging halftone filter and the
 * keep-or-drop filter that picks single pixels. Tiny pictures come first, with results worked out
 * by hand, for colour alone and then for colour weighted by coverage. Larger halftone results are
 * then compared exactly with a slow reference average that shares no code with the scaler. Scaling
 * a part is checked against cutting the same rectangle out of the whole result, so those checks
 * lean on the earlier ones for the right pixel values. The last tests cover an enlargement too big
 * to hold and the input that must be refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "picture/Scale.h"
#include "picture/drawing/DrawingFixtures.h"

namespace vantrel::picture {
namespace {

using testing::cutOut;
using testing::patternImage;
using testing::rgbAt;
using testing::setRgb;

// A one-row picture whose blue channel holds `values` (red and green 0).
Image rowOf(const std::vector<int>& values) {
    // Values must lie in 0..255, since the cast to a byte wraps others.
    Image image = *Image::create(static_cast<int>(values.size()), 1);
    for (int x = 0; x < image.width(); ++x) image.pixel(x, 0)[0] = static_cast<std::uint8_t>(values[x]);
    return image;
}

// The blue values row by row from the top, so a one-row and a one-column picture with the same
// values give the same list.
std::vector<int> blues(const Image& image) {
    std::vector<int> values;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) values.push_back(image.pixel(x, y)[0]);
    return values;
}

TEST(Scale, NaturalSizeCopiesPixelsAndCoverageUnchanged) {
    Image source = patternImage(7, 5);
    ASSERT_TRUE(source.addCoverage());
    // The pixel at (3, 2) becomes wholly transparent but must keep its colour (21, 22, 66). An
    // average weighted by coverage would lose it, as directAreaAverage does where the weight is 0,
    // so scaling to the same size has to copy.
    source.coverageRow(2)[3] = 0;
    source.coverageRow(4)[6] = 77;
    for (ScaleFilter filter : {ScaleFilter::Halftone, ScaleFilter::KeepOrDrop}) {
        const auto scaled = scaleImage(source, 7, 5, filter);
        ASSERT_TRUE(scaled);
        EXPECT_EQ(*scaled, source);
    }
}

// One scaling along a single axis. `width` is the destination length on that axis, so it serves as
// the height when the case is run as a column.
struct AxisCase {
    const char* what;
    std::vector<int> source;
    int width;
    ScaleFilter filter;
    std::vector<int> expected;
};

TEST(Scale, OneAxisByHand) {
    // The keep-or-drop results fit taking the source pixel under each destination pixel's centre.
    // For 3 -> 2 the centres lie at 0.75 and 2.25, in pixels 0 and 2; for 4 -> 2 they lie on the
    // borders at 1 and 3, and the pixel after the border is taken.
    const AxisCase cases[] = {
        // [0, 1.5) takes 0 and half of 90: 45 / 1.5; [1.5, 3) takes half of 90 and 180: 225 / 1.5.
        {"halftone 3 -> 2 counts the shared pixel in halves",
         {0, 90, 180},
         2,
         ScaleFilter::Halftone,
         {30, 150}},
        // [0, 2.5) and [2.5, 5): (10 + 20 + 15) / 2.5 = 18, (15 + 40 + 50) / 2.5 = 42.
        {"halftone 5 -> 2", {10, 20, 30, 40, 50}, 2, ScaleFilter::Halftone, {18, 42}},
        {"halftone 4 -> 1 is the mean, rounded half up", {0, 0, 1, 1}, 1, ScaleFilter::Halftone, {1}},
        // Each destination pixel is 2/3 of a source pixel; the middle one straddles both.
        {"halftone 2 -> 3 enlarges", {0, 100}, 3, ScaleFilter::Halftone, {0, 50, 100}},
        {"halftone 2 -> 5 enlarges", {0, 100}, 5, ScaleFilter::Halftone, {0, 0, 50, 100, 100}},
        {"keep-or-drop 4 -> 2 keeps every second", {10, 20, 30, 40}, 2, ScaleFilter::KeepOrDrop, {20, 40}},
        {"keep-or-drop 3 -> 2 drops the middle", {10, 20, 30}, 2, ScaleFilter::KeepOrDrop, {10, 30}},
        {"keep-or-drop 2 -> 4 repeats", {10, 20}, 4, ScaleFilter::KeepOrDrop, {10, 10, 20, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto across = scaleImage(rowOf(c.source), c.width, 1, c.filter);
        ASSERT_TRUE(across);
        EXPECT_EQ(blues(*across), c.expected);
        // The same along the other axis: a column instead of a row.
        Image column = *Image::create(1, static_cast<int>(c.source.size()));
        for (int y = 0; y < column.height(); ++y)
            column.pixel(0, y)[0] = static_cast<std::uint8_t>(c.source[y]);
        const auto down = scaleImage(column, 1, c.width, c.filter);
        ASSERT_TRUE(down);
        EXPECT_EQ(blues(*down), c.expected);
    }
}

TEST(Scale, HalftoneAveragesAreasInBothDirections) {
    // 3 x 3 -> 2 x 2: every destination pixel takes one whole, two half and one quarter
    // source pixel. Blue = 30x + 90y averages to 40, 80, 160, 200; green runs the other way;
    // red is constant and must stay so.
    Image source = *Image::create(3, 3);
    // Green is 240 minus blue, and blue reaches 30 * 2 + 90 * 2 = 240 at most, so both fit a byte
    // and each expected pair below adds up to 240.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            setRgb(source, x, y,
                   Rgb{77, static_cast<std::uint8_t>(240 - 30 * x - 90 * y),
                       static_cast<std::uint8_t>(30 * x + 90 * y)});
    const auto scaled = scaleImage(source, 2, 2, ScaleFilter::Halftone);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(rgbAt(*scaled, 0, 0), (Rgb{77, 200, 40}));
    EXPECT_EQ(rgbAt(*scaled, 1, 0), (Rgb{77, 160, 80}));
    EXPECT_EQ(rgbAt(*scaled, 0, 1), (Rgb{77, 80, 160}));
    EXPECT_EQ(rgbAt(*scaled, 1, 1), (Rgb{77, 40, 200}));
}

TEST(Scale, CoverageWeightsColourSoTransparentPixelsDoNotDarkenEdges) {
    // Opaque red beside fully transparent black, reduced to one pixel: the colour stays red
    // and the coverage halves (127.5, rounded up).
    Image source = *Image::create(2, 1, Coverage::Present);
    setRgb(source, 0, 0, Rgb{255, 0, 0});
    // Only the second pixel's coverage is set; the expected values rely on the first one being 255
    // from the start.
    source.coverageRow(0)[1] = 0;
    const auto halftone = scaleImage(source, 1, 1, ScaleFilter::Halftone);
    ASSERT_TRUE(halftone && halftone->hasCoverage());
    EXPECT_EQ(rgbAt(*halftone, 0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(halftone->coverage()[0], 128);

    // Two part-covered pixels: colour weighted by coverage, (200 * 51 + 100 * 204) / 255 = 120.
    Image mixed = rowOf({200, 100});
    ASSERT_TRUE(mixed.addCoverage());
    mixed.coverageRow(0)[0] = 51;
    mixed.coverageRow(0)[1] = 204;
    const auto blended = scaleImage(mixed, 1, 1, ScaleFilter::Halftone);
    ASSERT_TRUE(blended);
    EXPECT_EQ(blended->pixel(0, 0)[0], 120);
    EXPECT_EQ(blended->coverage()[0], 128);

    // Wholly transparent stays wholly transparent.
    Image clear = rowOf({50, 60, 70});
    ASSERT_TRUE(clear.addCoverage());
    // With every weight 0 a weighted average has nothing to divide by, so this case needs its own
    // path in the scaler.
    std::fill(clear.coverage(), clear.coverage() + 3, std::uint8_t{0});
    const auto nothing = scaleImage(clear, 2, 2, ScaleFilter::Halftone);
    ASSERT_TRUE(nothing);
    EXPECT_FALSE(std::any_of(nothing->coverage(), nothing->coverage() + 4, [](auto c) { return c != 0; }));

    // Keep-or-drop picks colour and coverage of the same pixel.
    const auto nearest = scaleImage(source, 4, 1, ScaleFilter::KeepOrDrop);
    ASSERT_TRUE(nearest);
    EXPECT_EQ(std::vector<int>(nearest->coverage(), nearest->coverage() + 4),
              (std::vector<int>{255, 255, 0, 0}));
    EXPECT_EQ(rgbAt(*nearest, 1, 0), (Rgb{255, 0, 0}));
}

// The area average written out directly: every source pixel against every destination
// pixel, the shared length in units of 1 / (S * D) per axis, one plain division per value.
Image directAreaAverage(const Image& source, int width, int height) {
    const std::int64_t sw = source.width(), sh = source.height();
    // Both pixel grids are laid on one axis of length s * d, where destination pixel i covers [i *
    // s, (i + 1) * s) and source pixel j covers [j * d, (j + 1) * d), so the shared lengths are
    // whole numbers. For 3 -> 2, destination pixel 0 covers [0, 3) and shares 2 with source pixel
    // 0 and 1 with pixel 1; the values 0 and 90 then give 90 / 3 = 30.
    auto overlap = [](std::int64_t i, std::int64_t j, std::int64_t s, std::int64_t d) {
        const std::int64_t begin = std::max(i * s, j * d), end = std::min((i + 1) * s, (j + 1) * d);
        return std::max<std::int64_t>(0, end - begin);
    };
    Image out = *Image::create(width, height, source.hasCoverage() ? Coverage::Present : Coverage::None);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // 64 bits leave room for the sums: 300 x 200 pixels with coverage and colour near 255
            // come to almost 3.9 billion, beyond a signed 32-bit integer.
            std::uint64_t colour[3] = {}, weight = 0;
            for (int sy = 0; sy < sh; ++sy)
                for (int sx = 0; sx < sw; ++sx) {
                    const auto w = std::uint64_t(overlap(x, sx, sw, width) * overlap(y, sy, sh, height));
                    const std::uint64_t c = source.hasCoverage() ? source.coverageRow(sy)[sx] : 1;
                    for (int ch = 0; ch < 3; ++ch) colour[ch] += w * c * source.pixel(sx, sy)[ch];
                    weight += w * c;
                }
            // The shared areas of one destination pixel add up to sw * sh. Without coverage
            // `weight` equals this total; with coverage, weight / total is the mean coverage.
            const std::uint64_t total = std::uint64_t(sw * sh);
            // Adding half the divisor rounds halves up. Where all the coverage is 0 the colour is
            // set to 0 instead of dividing by zero.
            for (int ch = 0; ch < 3; ++ch)
                out.pixel(x, y)[ch] =
                    static_cast<std::uint8_t>(weight ? (colour[ch] + weight / 2) / weight : 0);
            if (source.hasCoverage())
                out.coverageRow(y)[x] = static_cast<std::uint8_t>((weight + total / 2) / total);
        }
    return out;
}

TEST(Scale, HalftoneEqualsTheDirectAreaAverage) {
    struct Case {
        int sourceWidth, sourceHeight, width, height;
    };
    // Large and small sums of weights (300 x 200 -> 7 x 5, a 1 x 1 source), odd ratios both ways.
    const Case cases[] = {{300, 200, 7, 5}, {1, 1, 3, 2}, {13, 7, 5, 11}, {3, 17, 19, 4}, {64, 48, 29, 31}};
    for (const Coverage coverage : {Coverage::None, Coverage::Present}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.sourceWidth) + " x " + std::to_string(c.sourceHeight) + " -> " +
                         std::to_string(c.width) + " x " + std::to_string(c.height));
            Image source = patternImage(c.sourceWidth, c.sourceHeight, 11);
            if (coverage == Coverage::Present) {
                ASSERT_TRUE(source.addCoverage());
                // 37 and 91 both leave 1 modulo 3, so coverage is 0 on every third diagonal, and
                // also in row 0 and column 0, where x * y is 0. Elsewhere the product wraps to a
                // byte. The 1 x 1 source is therefore wholly transparent and reaches the
                // zero-weight branch of the reference.
                for (int y = 0; y < source.height(); ++y)
                    for (int x = 0; x < source.width(); ++x)
                        source.coverageRow(y)[x] =
                            static_cast<std::uint8_t>((x * 37 + y * 91) % 3 ? x * y * 5 : 0);
            }
            const auto scaled = scaleImage(source, c.width, c.height, ScaleFilter::Halftone);
            ASSERT_TRUE(scaled);
            // Exact equality, with no tolerance: the scaler must round just as the reference does.
            EXPECT_EQ(*scaled, directAreaAverage(source, c.width, c.height));
        }
    }
}

TEST(Scale, PartIsTheSameAsCuttingItOutOfTheWhole) {
    Image source = patternImage(37, 23);
    ASSERT_TRUE(source.addCoverage());
    // One pixel in each column gets its own coverage, along a diagonal that starts again at row 0
    // after 23 columns; 36 * 7 = 252 still fits a byte.
    for (int x = 0; x < 37; ++x) source.coverageRow(x % 23)[x] = static_cast<std::uint8_t>(x * 7);
    struct Case {
        int width, height;
        Rect part;
    };
    // Parts are given in pixels of the scaled picture. They cover an inner piece, the whole, a
    // strip ending at the right and bottom edges (37 + 63 = 100, 59 + 2 = 61), one axis at natural
    // size, and a single last column.
    const Case cases[] = {{11, 7, {3, 2, 5, 4}},
                          {100, 61, {0, 0, 100, 61}},
                          {100, 61, {37, 59, 63, 2}},
                          {37, 5, {1, 1, 36, 4}},
                          {5, 90, {4, 0, 1, 90}}};
    for (ScaleFilter filter : {ScaleFilter::Halftone, ScaleFilter::KeepOrDrop}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
            const auto whole = scaleImage(source, c.width, c.height, filter);
            const auto part = scaleImagePart(source, c.width, c.height, c.part, filter);
            ASSERT_TRUE(whole && part);
            EXPECT_EQ(*part, cutOut(*whole, c.part));
        }
    }
}

TEST(Scale, PartOfAHugeEnlargement) {
    // 100000 x 100000 is far beyond what could be allocated; a small part of it is not.
    const Image source = patternImage(4, 4);
    // Each source pixel becomes 25000 x 25000. The part starts ten pixels before a source border
    // on both axes, so its pixels 0..9 and 10..19 come from different source pixels, and none
    // straddles the border.
    const auto part =
        scaleImagePart(source, 100000, 100000, Rect{49990, 24990, 20, 20}, ScaleFilter::Halftone);
    ASSERT_TRUE(part);
    // Columns 0..24999 come from source column 0, 25000..49999 from 1, 50000.. from 2.
    EXPECT_EQ(rgbAt(*part, 0, 0), rgbAt(source, 1, 0));
    // Pixel (19, 19) is (50009, 25009) in the full enlargement: source column 2, row 1.
    EXPECT_EQ(rgbAt(*part, 19, 19), rgbAt(source, 2, 1));
}

TEST(Scale, RefusesWhatCannotBeScaled) {
    const Image source = patternImage(4, 4);
    EXPECT_FALSE(scaleImage(Image{}, 4, 4, ScaleFilter::Halftone));
    EXPECT_FALSE(scaleImage(source, 0, 4, ScaleFilter::Halftone));
    EXPECT_FALSE(scaleImage(source, 4, -1, ScaleFilter::KeepOrDrop));
    // Just one row high, so it is the length of the side that is refused and not the amount of
    // pixels.
    EXPECT_FALSE(scaleImage(source, kMaxSide + 1, 1, ScaleFilter::Halftone));
    // 4 + 5 = 9 reaches one column past the width of 8. The next two parts start before column 0
    // and have no width.
    EXPECT_FALSE(scaleImagePart(source, 8, 8, Rect{4, 4, 5, 1}, ScaleFilter::Halftone));
    EXPECT_FALSE(scaleImagePart(source, 8, 8, Rect{-1, 0, 2, 2}, ScaleFilter::Halftone));
    EXPECT_FALSE(scaleImagePart(source, 8, 8, Rect{0, 0, 0, 2}, ScaleFilter::Halftone));
}

}  // namespace
}  // namespace vantrel::picture
