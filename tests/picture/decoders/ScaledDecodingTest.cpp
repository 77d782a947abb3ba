// Decoding at a reduced scale (decodePictureScaled): PNG and TIFF, whose rows are reduced as
// they are read, give exactly the average of each block of the whole picture (colours
// weighted by their coverage, the blocks at the right and bottom edges as many pixels as
// are left), whatever the layout (interlaced passes, strips, tiles, a turned picture);
// still WebP pictures, scaled by libwebp, come close to it. And the scale is chosen from
// the upright picture's size.

#include <gtest/gtest.h>

#include <cstdlib>

#include "PngWriter.h"
#include "TiffWriter.h"
#include "WebpWriter.h"
#include "picture/Decode.h"
#include "picture/Orientation.h"
#include "picture/Scale.h"

namespace vantrel::picture {
namespace {

using namespace vantrel::picture::testing;

// An odd size, so that the last blocks are short both ways.
constexpr int kWide = 53;
constexpr int kHigh = 37;

// The block average of `whole` at 1/scale, as the reduction is to make it.
Image blockAverage(const Image& whole, int scale) {
    Image out = *Image::create(reducedSide(whole.width(), scale), reducedSide(whole.height(), scale),
                               whole.hasCoverage() ? Coverage::Present : Coverage::None);
    for (int by = 0; by < out.height(); ++by) {
        for (int bx = 0; bx < out.width(); ++bx) {
            std::uint64_t sums[3] = {};
            std::uint64_t weight = 0;
            std::uint64_t pixels = 0;
            for (int y = by * scale; y < std::min(whole.height(), (by + 1) * scale); ++y) {
                for (int x = bx * scale; x < std::min(whole.width(), (bx + 1) * scale); ++x) {
                    const std::uint64_t c = whole.hasCoverage() ? whole.coverageRow(y)[x] : 255;
                    for (int ch = 0; ch < 3; ++ch) sums[ch] += c * whole.pixel(x, y)[ch];
                    weight += c;
                    ++pixels;
                }
            }
            for (int ch = 0; ch < 3; ++ch)
                out.pixel(bx, by)[ch] = static_cast<std::uint8_t>(weight == 0 ? 0 : (sums[ch] + weight / 2) / weight);
            if (out.hasCoverage()) out.coverageRow(by)[bx] = static_cast<std::uint8_t>((weight + pixels / 2) / pixels);
        }
    }
    if (out.hasCoverage() && !out.hasTransparency()) out.dropCoverage();
    return out;
}

::testing::AssertionResult near(const Image& got, const Image& want, int tolerance) {
    if (got.width() != want.width() || got.height() != want.height())
        return ::testing::AssertionFailure() << got.width() << " x " << got.height() << ", wanted " << want.width()
                                             << " x " << want.height();
    if (got.hasCoverage() != want.hasCoverage()) return ::testing::AssertionFailure() << "coverage differs";
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            for (int ch = 0; ch < 3; ++ch)
                if (std::abs(got.pixel(x, y)[ch] - want.pixel(x, y)[ch]) > tolerance)
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " channel " << ch << ": "
                                                         << int(got.pixel(x, y)[ch]) << ", wanted "
                                                         << int(want.pixel(x, y)[ch]);
            if (got.hasCoverage() && std::abs(got.coverageRow(y)[x] - want.coverageRow(y)[x]) > tolerance)
                return ::testing::AssertionFailure() << "coverage at " << x << "," << y;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(ScaledDecoding, GivesTheBlockAverageOfTheWholePicture) {
    // How the reduced picture is made of the whole one: blocks of the stored picture (a
    // turned one is reduced as stored, then turned, as JPEG's DCT scaling does), or, for
    // libwebp, its own resampling to the reduced size, which is close to area averaging.
    enum class Reduction { Blocks, TurnedBlocks, Resampled };
    const struct {
        const char* name;
        Bytes file;
        Reduction reduction;
        int tolerance;
    } cases[] = {
        {"PNG", writePng({.width = kWide, .height = kHigh}), Reduction::Blocks, 0},
        {"PNG with alpha, interlaced", writePng({.model = PngModel::Rgba, .interlaced = true, .width = kWide, .height = kHigh}),
         Reduction::Blocks, 0},
        {"PNG with a palette, interlaced",
         writePng({.model = PngModel::PaletteWithTransparency, .interlaced = true, .width = kWide, .height = kHigh}),
         Reduction::Blocks, 0},
        {"TIFF in strips", writeTiff({.width = kWide, .height = kHigh}), Reduction::Blocks, 0},
        {"TIFF in tiles with alpha", writeTiff({.tiles = true, .alpha = true, .width = kWide, .height = kHigh}),
         Reduction::Blocks, 0},
        {"TIFF turned a quarter", writeTiff({.orientation = 6, .width = kWide, .height = kHigh}), Reduction::TurnedBlocks, 0},
        {"lossless WebP", writeWebp({.width = kWide, .height = kHigh}), Reduction::Resampled, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded whole = decodePictureWithReason(c.file);
        ASSERT_TRUE(whole.has_value()) << describe(whole.cause());
        const auto expected = [&](int scale) -> Image {
            if (scale == 1) return *whole;
            switch (c.reduction) {
                case Reduction::Blocks:
                    break;
                case Reduction::TurnedBlocks: {
                    // Orientation 6 is undone by a quarter turn the other way.
                    const Image stored = *orientImage(*whole, Orientation::Rotate270);
                    return *orientImage(blockAverage(stored, scale), Orientation::Rotate90);
                }
                case Reduction::Resampled:
                    return *scaleImage(*whole, reducedSide(kWide, scale), reducedSide(kHigh, scale),
                                       ScaleFilter::Halftone);
            }
            return blockAverage(*whole, scale);
        };
        for (const int scale : {1, 2, 4, 8}) {
            SCOPED_TRACE(scale);
            int askedWidth = 0;
            int askedHeight = 0;
            const DecodeResult<ScaledPicture> scaled = decodePictureScaled(c.file, [&](int width, int height) {
                askedWidth = width;
                askedHeight = height;
                return scale;
            });
            ASSERT_TRUE(scaled.has_value()) << describe(scaled.cause());
            EXPECT_EQ(askedWidth, kWide);
            EXPECT_EQ(askedHeight, kHigh);
            EXPECT_EQ(scaled->scale, scale);
            EXPECT_EQ(scaled->width, kWide);
            EXPECT_EQ(scaled->height, kHigh);
            EXPECT_TRUE(near(scaled->image, expected(scale), c.tolerance));
        }
    }
}

}  // namespace
}  // namespace vantrel::picture
