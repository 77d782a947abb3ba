/*
 * Drives small Canvas surfaces and compares their pixels with expectations worked out separately:
 * source coordinates from a formula, a direct scaleImage() call or a plain colour. Backgrounds go
 * in as encodeBmp24() bytes, so they pass through a picture decoder before they are laid out, and
 * snapshots are compared with encodeBmp24() of the surface. Many tests lean on the state of a new
 * canvas: tiled mode, button-face colour, Halftone filter and a changed area that covers the
 * surface until takeChangedArea() collects it. Drawing builds up on the surface until erase() or a
 * new background replaces it, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "picture/BmpEncoder.h"
#include "picture/Canvas.h"
#include "picture/drawing/DrawingFixtures.h"

namespace vantrel::picture {
namespace {

using testing::areaIs;
using testing::areaMatches;
using testing::cutOut;
using testing::patternImage;
using testing::rgbAt;
using testing::setRgb;
using testing::solidImage;

// Many expected numbers below are worked out for this side, such as the centring offsets and the
// 62262-byte snapshot. A 24-bit row takes 144 * 3 = 432 bytes, already a multiple of four, so
// snapshot rows carry no padding.
constexpr int kPanel = 144;
const Rect kWholePanel{0, 0, kPanel, kPanel};

// A panel as the program's form sets it: 144 x 144, tiled background, button-face colour.
Canvas panelWith(const Image& background) {
    // Neither the mode nor the back colour is set here: callers with a 50 x 40 background count on
    // tiling being the default.
    Canvas canvas(kPanel, kPanel);
    canvas.setBackgroundPicture(encodeBmp24(background));
    return canvas;
}

TEST(CanvasBackground, LaidOutByMode) {
    struct Case {
        const char* what;
        BackgroundMode mode;
        int width, height;
        // Where surface pixel (x, y) comes from in the background, or nothing for BackColor.
        std::function<std::optional<std::pair<int, int>>(int, int)> from;
    };
    using Source = std::optional<std::pair<int, int>>;
    // Half-open bounds. The lower checks matter to the centred case, where x - 46 is negative for
    // the columns left of the picture.
    auto inside = [](int x, int y, int w, int h) { return x >= 0 && y >= 0 && x < w && y < h; };
    const Case cases[] = {
        {"tiled, exact size", BackgroundMode::Tiled, 144, 144,
         [](int x, int y) {
             return Source{{x, y}};
         }},
        {"tiled, smaller repeats", BackgroundMode::Tiled, 50, 40,
         [](int x, int y) {
             // The tiles start at the surface's corner, so pixel (143, 143) comes from (43, 23) of
             // the third tile across and the fourth down.
             return Source{{x % 50, y % 40}};
         }},
        {"tiled, larger is cut", BackgroundMode::Tiled, 200, 170,
         [](int x, int y) {
             return Source{{x, y}};
         }},
        {"top-left once, smaller", BackgroundMode::TopLeft, 50, 40,
         [&](int x, int y) {
             return inside(x, y, 50, 40) ? Source{{x, y}} : Source{};
         }},
        {"top-left once, larger is cut", BackgroundMode::TopLeft, 200, 170,
         [](int x, int y) {
             return Source{{x, y}};
         }},
        // (144 - 51) / 2 = 46, (144 - 40) / 2 = 52.
        {"centred, smaller, never enlarged", BackgroundMode::Centred, 51, 40,
         [&](int x, int y) {
             // The 93 spare columns do not halve evenly: 46 go to the left and 47 to the right, so
             // surface columns 46..96 show source columns 0..50.
             return inside(x - 46, y - 52, 51, 40) ? Source{{x - 46, y - 52}} : Source{};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Image background = patternImage(c.width, c.height);
        Canvas canvas(kPanel, kPanel);
        canvas.setBackgroundMode(c.mode);
        // No erase() follows, so setting the picture must itself lay it out on the surface.
        canvas.setBackgroundPicture(encodeBmp24(background));
        for (int y = 0; y < kPanel; ++y)
            for (int x = 0; x < kPanel; ++x) {
                const auto from = c.from(x, y);
                // The back colour was left alone, so pixels the picture does not reach must have
                // the default button-face colour.
                const Rgb expected = from ? rgbAt(background, from->first, from->second) : kButtonFace;
                // ASSERT ends the test at the first wrong pixel; EXPECT could report up to 20736
                // of them for one misplaced background.
                ASSERT_EQ(rgbAt(canvas.surface(), x, y), expected) << "at " << x << ", " << y;
            }
    }
}

TEST(CanvasBackground, CentredLargerPictureIsReducedKeepingItsAspectRatio) {
    struct Case {
        int width, height;
        Rect placed;  // where the reduced picture lands
    };
    // The tighter side sets the scale: 288 x 144 halves to 144 x 72, with top (144 - 72) / 2 = 36;
    // 100 x 300 shrinks by 0.48 to 48 x 144. For 150 x 40 the width alone is too large, yet both
    // sides shrink by 0.96: 38.4 becomes 38, with top (144 - 38) / 2 = 53.
    for (const Case c : {Case{288, 144, {0, 36, 144, 72}}, Case{100, 300, {48, 0, 48, 144}},
                         Case{150, 40, {0, 53, 144, 38}}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Image background = patternImage(c.width, c.height);
        Canvas canvas(kPanel, kPanel);
        // Colour numbers keep red in the lowest byte and blue in the third, so this one is red
        // 0x30, green 0x20, blue 0x10.
        canvas.setBackColor(0x00102030);
        canvas.setBackgroundMode(BackgroundMode::Centred);
        canvas.setBackgroundPicture(encodeBmp24(background));
        // The canvas was given no filter, so this also pins Halftone as the default for reducing
        // backgrounds.
        const auto reduced = scaleImage(background, c.placed.width, c.placed.height, ScaleFilter::Halftone);
        ASSERT_TRUE(reduced);
        // The last two arguments say where the compared image's own (0, 0) lies on the surface;
        // without them the two corners coincide.
        EXPECT_TRUE(areaMatches(canvas.surface(), c.placed, *reduced, c.placed.left, c.placed.top));
        const Rgb back{0x30, 0x20, 0x10};
        const Rect& p = c.placed;
        // These four strips surround the placed picture. Where it spans the panel, two of them
        // have no extent: for 288 x 144 the left and right strips are zero wide.
        EXPECT_TRUE(areaIs(canvas.surface(), {0, 0, kPanel, p.top}, back));
        EXPECT_TRUE(areaIs(canvas.surface(), {0, p.top + p.height, kPanel, kPanel - p.top - p.height}, back));
        EXPECT_TRUE(areaIs(canvas.surface(), {0, 0, p.left, kPanel}, back));
        EXPECT_TRUE(areaIs(canvas.surface(), {p.left + p.width, 0, kPanel - p.left - p.width, kPanel}, back));
    }
}

TEST(CanvasBackground, NoPictureOrBytesThatDoNotDecodeGiveBackColor) {
    const Bytes good = encodeBmp24(patternImage(30, 30));
    Bytes truncated = good;
    // This keeps the 54 bytes of headers and 6 bytes of pixels, so the header still announces a 30
    // x 30 picture whose data is missing.
    truncated.resize(60);
    const Bytes cases[] = {{}, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}, truncated};
    for (const Bytes& bytes : cases) {
        Canvas canvas(kPanel, kPanel);
        // A good picture goes in first, so the checks show that bad bytes remove an earlier
        // background instead of leaving it in place.
        canvas.setBackgroundPicture(good);
        canvas.setBackgroundPicture(bytes);
        EXPECT_TRUE(canvas.backgroundPicture().empty());  // dropped, not kept
        EXPECT_TRUE(areaIs(canvas.surface(), kWholePanel, kButtonFace));
        EXPECT_EQ(canvas.backColor(), kSystemColourMarker);  // reads back the marker, not the colour

        canvas.setBackColor(0x00332211);
        // With no background left, erase() has just the back colour to paint with.
        canvas.erase();
        EXPECT_TRUE(areaIs(canvas.surface(), kWholePanel, Rgb{0x11, 0x22, 0x33}));
        EXPECT_EQ(canvas.backColor(), 0x00332211u);
    }
}

TEST(CanvasBackground, KeptBytesAreACopy) {
    Bytes bytes = encodeBmp24(patternImage(30, 30));
    const Bytes original = bytes;
    Canvas canvas(kPanel, kPanel);
    canvas.setBackgroundPicture(bytes);
    // Byte 60 lies in the pixel data, which starts at 54. A canvas that held on to the caller's
    // buffer would now return the flipped byte.
    bytes[60] ^= 0xFF;
    EXPECT_EQ(canvas.backgroundPicture(), original);
}

TEST(CanvasBackground, TransparentPartsOfABackgroundShowBackColor) {
    // An icon or PNG with coverage cannot be set from bytes here without its decoder, so the
    // layering is checked through a coverage picture drawn over the erased colour instead.
    Canvas canvas(4, 1);
    Image picture = solidImage(4, 1, Rgb{0, 0, 0});
    ASSERT_TRUE(picture.addCoverage());
    // Pixel (1, 0) alone is made transparent. That pixel 0 then draws as solid black relies on
    // addCoverage() starting it opaque.
    picture.coverage()[1] = 0;
    canvas.drawPicture(picture, 0, 0);
    EXPECT_EQ(rgbAt(canvas.surface(), 0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(rgbAt(canvas.surface(), 1, 0), kButtonFace);
}

TEST(CanvasErase, RepaintsFromTheBackgroundOnly) {
    const Image background = patternImage(50, 40);
    Canvas canvas = panelWith(background);
    const Image black = solidImage(kPanel, kPanel, Rgb{0, 0, 0});
    // The remainder is taken from surface coordinates, not from the erased rectangle's corner:
    // erasing at (10, 20) must bring back background pixel (10, 20), or a partial erase would
    // leave a seam in the tiling.
    auto tiled = [&](const Rect& area) {
        for (int y = area.top; y < area.top + area.height; ++y)
            for (int x = area.left; x < area.left + area.width; ++x)
                if (rgbAt(canvas.surface(), x, y) != rgbAt(background, x % 50, y % 40)) return false;
        return true;
    };
    struct Case {
        const char* what;
        std::optional<int> left, top, width, height;
        Rect erased;
    };
    // An empty optional is an omitted argument, and an omitted size runs to the edge: from (100,
    // 130) that leaves 44 x 14. In the clipped case columns -5..14 shrink to 0..14 and rows
    // 140..159 to 140..143, giving 15 x 4.
    const Case cases[] = {
        {"no arguments: everything", {}, {}, {}, {}, kWholePanel},
        {"a rectangle", 10, 20, 30, 5, {10, 20, 30, 5}},
        {"left and top only: to the edges", 100, 130, {}, {}, {100, 130, 44, 14}},
        {"clipped at the edges", -5, 140, 20, 20, {0, 140, 15, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Blackening the panel again keeps the area erased by the previous case out of this one's
        // count.
        canvas.drawPicture(black, 0, 0);
        canvas.erase(c.left, c.top, c.width, c.height);
        EXPECT_TRUE(tiled(c.erased));
        // Everything else still black.
        int blackPixels = 0;
        // Counting black pixels catches an erase that reaches too far. It works because the
        // pattern has no pure black in the erased areas; for the 30 x 5 rectangle 20736 - 150 =
        // 20586 must remain.
        for (int y = 0; y < kPanel; ++y)
            for (int x = 0; x < kPanel; ++x) blackPixels += rgbAt(canvas.surface(), x, y) == Rgb{0, 0, 0};
        EXPECT_EQ(blackPixels, kPanel * kPanel - c.erased.width * c.erased.height);
    }
    canvas.drawPicture(black, 0, 0);
    // A size given as zero or less erases nothing, unlike an omitted size, which reaches to the
    // edge.
    canvas.erase(0, 0, 0, 10);
    canvas.erase(0, 0, 10, -1);
    EXPECT_TRUE(areaIs(canvas.surface(), kWholePanel, Rgb{0, 0, 0}));
}

TEST(CanvasBackground, SettingAPictureDiscardsWhatWasDrawn) {
    const Image first = patternImage(144, 144, 1);
    const Image second = patternImage(144, 144, 2);
    Canvas canvas = panelWith(first);
    canvas.drawPicture(solidImage(10, 10, Rgb{1, 2, 3}), 5, 5);
    canvas.setBackgroundPicture(encodeBmp24(second));
    EXPECT_TRUE(areaMatches(canvas.surface(), kWholePanel, second));
    // The surface already shows the second picture; erasing proves that the background kept for
    // repainting was replaced as well.
    canvas.erase();
    EXPECT_TRUE(areaMatches(canvas.surface(), kWholePanel, second));
}

TEST(CanvasDraw, StretchesWholePictureIntoTheRectangle) {
    // The save command's avatar: 200 x 100 into (1, 1, 142, 142), aspect ratio not kept,
    // the one-pixel ring left to the background.
    const Image background = patternImage(144, 144, 9);
    const Image avatar = patternImage(200, 100, 4);
    for (ScaleFilter filter : {ScaleFilter::Halftone, ScaleFilter::KeepOrDrop}) {
        Canvas canvas = panelWith(background);
        canvas.setScaleFilter(filter);
        Picture picture(avatar);
        canvas.drawPicture(picture, 1, 1, 142, 142, CopyMode::Copy);
        const auto expected = scaleImage(avatar, 142, 142, filter);
        ASSERT_TRUE(expected);
        EXPECT_TRUE(areaMatches(canvas.surface(), {1, 1, 142, 142}, *expected, 1, 1));
        // The drawing covers columns and rows 1..142, so 0 and 143 on each axis must still show
        // the background.
        for (const Rect ring :
             {Rect{0, 0, 144, 1}, Rect{0, 143, 144, 1}, Rect{0, 0, 1, 144}, Rect{143, 0, 1, 144}})
            EXPECT_TRUE(areaMatches(canvas.surface(), ring, background));
    }
    // Halftone really averages: a one-pixel checkerboard squeezed to half becomes grey.
    Image checker = *Image::create(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) setRgb(checker, x, y, (x + y) % 2 ? Rgb{255, 255, 255} : Rgb{0, 0, 0});
    Canvas canvas(2, 2);
    // Every 2 x 2 block holds two white and two black pixels: 510 / 4 = 127.5, rounded up to 128.
    // Picking single pixels would give pure black or white instead.
    canvas.drawPicture(checker, 0, 0, 2, 2);
    EXPECT_TRUE(areaIs(canvas.surface(), {0, 0, 2, 2}, Rgb{128, 128, 128}));
}

TEST(CanvasDraw, OmittedSizeIsTheNaturalSizeCopiedUnchanged) {
    const Image picture = patternImage(30, 20);
    Canvas canvas(kPanel, kPanel);
    canvas.drawPicture(picture, 7, 9);
    EXPECT_TRUE(areaMatches(canvas.surface(), {7, 9, 30, 20}, picture, 7, 9));
    EXPECT_TRUE(areaIs(canvas.surface(), {0, 0, kPanel, 9}, kButtonFace));

    Canvas halfGiven(kPanel, kPanel);
    // The omitted height falls back to the picture's own 20 and does not follow the doubled width,
    // which would make it 40.
    halfGiven.drawPicture(picture, 0, 0, 60);  // height omitted: 20
    const auto expected = scaleImage(picture, 60, 20, ScaleFilter::Halftone);
    EXPECT_TRUE(areaMatches(halfGiven.surface(), {0, 0, 60, 20}, *expected));
    // The row just under the picture is enough to catch a drawing that came out taller than 20.
    EXPECT_TRUE(areaIs(halfGiven.surface(), {0, 20, 60, 1}, kButtonFace));
}

TEST(CanvasDraw, ClipsWhatFallsOutside) {
    const Image picture = patternImage(20, 20);
    struct Case {
        int left, top, width, height;
    };
    // The visible parts are 15 x 14 at (0, 130), 24 x 20 at (120, 0), the whole panel cut from the
    // middle of an enlargement, and the single corner pixel (143, 143).
    for (const Case c :
         {Case{-5, 130, 20, 20}, Case{120, -10, 40, 30}, Case{-300, -300, 600, 500}, Case{143, 143, 7, 3}}) {
        SCOPED_TRACE(std::to_string(c.left) + ", " + std::to_string(c.top));
        Canvas canvas(kPanel, kPanel);
        canvas.drawPicture(picture, c.left, c.top, c.width, c.height);
        // The picture is scaled to its full target size and then cropped. Squeezing the whole
        // picture into the visible part would give other pixels and fail here.
        const auto whole = scaleImage(picture, c.width, c.height, ScaleFilter::Halftone);
        const int x0 = std::max(c.left, 0), y0 = std::max(c.top, 0);
        const Rect visible{x0, y0, std::min(c.left + c.width, kPanel) - x0,
                           std::min(c.top + c.height, kPanel) - y0};
        EXPECT_TRUE(areaMatches(canvas.surface(), visible, *whole, c.left, c.top));
    }
    // Wholly outside, or sizes and places near the ends of int: nothing overflows. Only the
    // last draw shows: columns 0..46 of a picture 2^31 - 1 wide, all from its last column.
    Canvas canvas(kPanel, kPanel);
    canvas.drawPicture(picture, 144, 0);
    canvas.drawPicture(picture, 0, -20);
    // Here left + width is 2147485600, past the largest int, 2147483647; a wrapped sum would turn
    // negative.
    canvas.drawPicture(picture, 2147483600, 2147483600, 2000, 2000);
    // The right edge is -2147483600 + 2147483647 = 47. The 144 visible rows are a tiny slice at
    // the top of the enlargement, so they come from source row 0. An image of the full target size
    // could not be held in memory, so the draw has to manage without building it.
    canvas.drawPicture(picture, -2147483600, 0, 2147483647, 2147483647);
    EXPECT_TRUE(areaIs(canvas.surface(), {0, 0, 47, kPanel}, rgbAt(picture, 19, 0)));
    EXPECT_TRUE(areaIs(canvas.surface(), {47, 0, kPanel - 47, kPanel}, kButtonFace));
}

TEST(CanvasDraw, ZeroOrNegativeSizeDrawsNothing) {
    const Image picture = patternImage(20, 20);
    // A negative size is not taken as a request to mirror the picture.
    for (const auto& [w, h] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{-10, 10}, std::pair{10, -10}}) {
        Canvas canvas(kPanel, kPanel);
        // Collects the area reported for the first paint, which would otherwise make the check
        // after the draw fail.
        canvas.takeChangedArea();
        canvas.drawPicture(picture, 50, 50, w, h);
        EXPECT_TRUE(areaIs(canvas.surface(), kWholePanel, kButtonFace));
        EXPECT_FALSE(canvas.takeChangedArea());
    }
    Canvas canvas(kPanel, kPanel);
    canvas.drawPicture(Image{}, 0, 0);  // no picture: nothing, silently
    EXPECT_TRUE(areaIs(canvas.surface(), kWholePanel, kButtonFace));
}

TEST(CanvasDraw, CopyModesCombineSourceAndSurface) {
    // The bits pair up in all four combinations, so the modes give distinct bytes: 0xCA copied,
    // 0x35 inverted, 0x66 for Xor, 0xEE for Or and 0x88 for And, none of them equal to the
    // surface's 0xAC.
    constexpr std::uint8_t s = 0b11001010, d = 0b10101100;
    struct Case {
        CopyMode mode;
        std::uint8_t expected;
    };
    const Case cases[] = {{CopyMode::Copy, s},
                          {CopyMode::InvertSource, static_cast<std::uint8_t>(~s)},
                          {CopyMode::Xor, s ^ d},
                          {CopyMode::Or, s | d},
                          {CopyMode::And, s & d}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Covers both the unscaled and the stretched draw. A solid source stays solid when
        // enlarged, so the same result is expected from both.
        for (const bool scaled : {false, true}) {
            Canvas canvas(4, 4);
            // The multiplication repeats d in the three colour bytes, 0x00ACACAC, so channel order
            // plays no part.
            canvas.setBackColor(0x00010101 * d);
            canvas.erase();
            const Image source = solidImage(2, 2, Rgb{s, s, s});
            canvas.drawPicture(source, 1, 1, scaled ? 3 : 2, scaled ? 3 : 2, c.mode);
            // (2, 2) lies inside both the 2 x 2 and the 3 x 3 target placed at (1, 1), while (0,
            // 0) lies outside both.
            EXPECT_EQ(rgbAt(canvas.surface(), 2, 2), (Rgb{c.expected, c.expected, c.expected}));
            EXPECT_EQ(rgbAt(canvas.surface(), 0, 0), (Rgb{d, d, d}));
        }
    }
    // These checks sit on the edges of the accepted numbers: 1 and 5 for copy modes, 2 as the last
    // background mode. A number outside gives no value, not a default mode.
    EXPECT_EQ(copyModeFromNumber(1), CopyMode::Copy);
    EXPECT_EQ(copyModeFromNumber(5), CopyMode::And);
    EXPECT_FALSE(copyModeFromNumber(0));
    EXPECT_FALSE(copyModeFromNumber(6));
    EXPECT_EQ(backgroundModeFromNumber(2), BackgroundMode::Centred);
    EXPECT_FALSE(backgroundModeFromNumber(3));
    EXPECT_FALSE(backgroundModeFromNumber(-1));
}

TEST(CanvasDraw, CoverageLeavesBlendsOrReplacesTheSurface) {
    // Icon masks and PNG alpha: coverage 0 keeps the surface, 255 replaces it, values between blend.
    Image icon = solidImage(3, 1, Rgb{200, 100, 0});
    ASSERT_TRUE(icon.addCoverage());
    icon.coverage()[0] = 0;
    // 51 is a fifth of 255, so the blends come out as whole numbers and the check does not depend
    // on rounding.
    icon.coverage()[1] = 51;
    icon.coverage()[2] = 255;
    Canvas canvas(3, 1);
    canvas.setBackColor(0x00FFFFFF);
    canvas.erase();
    canvas.drawPicture(icon, 0, 0);
    EXPECT_EQ(rgbAt(canvas.surface(), 0, 0), (Rgb{255, 255, 255}));
    // (200 * 51 + 255 * 204) / 255 = 244, (100 * 51 + 255 * 204) / 255 = 224, 204.
    EXPECT_EQ(rgbAt(canvas.surface(), 1, 0), (Rgb{244, 224, 204}));
    EXPECT_EQ(rgbAt(canvas.surface(), 2, 0), (Rgb{200, 100, 0}));

    // Scaled 4 -> 5 wide: column 2 takes half of an opaque red and half of a transparent black
    // pixel. Weighted by coverage it stays pure red at coverage 128 over the blue surface;
    // averaging the colours alone would darken the edge to (64, 0, 127).
    Image half = solidImage(4, 4, Rgb{0, 0, 0});
    ASSERT_TRUE(half.addCoverage());
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 2; ++x) setRgb(half, x, y, Rgb{255, 0, 0});
        // The transparent half keeps black as its colour, so any of it leaking into the scaled
        // edge would show as darkening.
        half.coverageRow(y)[2] = half.coverageRow(y)[3] = 0;
    }
    Canvas wide(5, 4);
    wide.setBackColor(0x00FF0000);  // blue
    wide.erase();
    wide.drawPicture(half, 0, 0, 5, 4);
    EXPECT_TRUE(areaIs(wide.surface(), {0, 0, 2, 4}, Rgb{255, 0, 0}));
    // Column 2 spans source 1.6 to 2.4, equal parts of columns 1 and 2. Its coverage of 127.5
    // rounds to 128, leaving red 128 and blue 255 - 128 = 127.
    EXPECT_TRUE(areaIs(wide.surface(), {2, 0, 1, 4}, Rgb{128, 0, 127}));
    EXPECT_TRUE(areaIs(wide.surface(), {3, 0, 2, 4}, Rgb{0, 0, 255}));
}

TEST(CanvasDraw, RepeatedDrawingOfAPictureGivesWhatScalingAfreshGives) {
    const Image avatar = patternImage(97, 61, 5);
    // One canvas draws through this Picture, the other from the bare Image, and their surfaces
    // must agree after every step.
    Picture picture(avatar);
    Canvas cached(kPanel, kPanel), fresh(kPanel, kPanel);
    struct Step {
        int left, top, width, height;
        ScaleFilter filter;
    };
    // In order: the first draw, an exact repeat, the same size at another place, another filter,
    // another height, then back to the first settings. A scaled copy reused without regard to size
    // or filter would differ from the fresh one.
    const Step steps[] = {
        {1, 1, 142, 142, ScaleFilter::Halftone},   {1, 1, 142, 142, ScaleFilter::Halftone},
        {-20, 5, 142, 142, ScaleFilter::Halftone}, {1, 1, 142, 142, ScaleFilter::KeepOrDrop},
        {1, 1, 142, 100, ScaleFilter::KeepOrDrop}, {1, 1, 142, 142, ScaleFilter::Halftone}};
    for (const auto& step : steps) {
        for (Canvas* canvas : {&cached, &fresh}) {
            // Setting the background again wipes the previous step, so each comparison shows one
            // draw alone.
            canvas->setBackgroundPicture(encodeBmp24(patternImage(144, 144, 3)));
            canvas->setScaleFilter(step.filter);
        }
        cached.drawPicture(picture, step.left, step.top, step.width, step.height);
        fresh.drawPicture(avatar, step.left, step.top, step.width, step.height);
        EXPECT_EQ(cached.surface(), fresh.surface());
    }
}

TEST(CanvasDraw, ReportsTheChangedArea) {
    Canvas canvas(kPanel, kPanel);
    // Taking the area also clears it, which is why the next call reports nothing.
    EXPECT_EQ(canvas.takeChangedArea(), kWholePanel);  // the first paint
    EXPECT_FALSE(canvas.takeChangedArea());
    canvas.drawPicture(patternImage(10, 10), 5, 6);
    canvas.drawPicture(patternImage(10, 10), 130, 140, 30, 30);
    // Two draws are reported as one bounding rectangle: from (5, 6) to the second draw's end,
    // clipped from (160, 170) to (144, 144), which makes 139 x 138.
    EXPECT_EQ(canvas.takeChangedArea(), (Rect{5, 6, 139, 138}));
    canvas.erase(3, 4, 5, 6);
    EXPECT_EQ(canvas.takeChangedArea(), (Rect{3, 4, 5, 6}));
    (void)canvas.snapshot();
    // A snapshot just reads the surface, so it must not ask for a repaint.
    EXPECT_FALSE(canvas.takeChangedArea());
}

TEST(CanvasSnapshot, IsABottomUpBmpOfTheSurface) {
    const Image background = patternImage(144, 144, 6);
    Canvas canvas = panelWith(background);
    canvas.drawPicture(patternImage(200, 100), 1, 1, 142, 142);
    const Bytes file = canvas.snapshot();
    // 54 bytes of headers plus 144 rows of 432 bytes.
    ASSERT_EQ(file.size(), 62262u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 2), (Bytes{'B', 'M'}));
    EXPECT_EQ(file, encodeBmp24(canvas.surface()));
    // Row 0 of the file is the bottom row of the surface, blue-green-red.
    for (int fileRow = 0; fileRow < kPanel; fileRow += 143) {
        // The step of 143 visits just file rows 0 and 143, the surface's bottom and top, which is
        // enough to tell a flipped file.
        const int y = kPanel - 1 - fileRow;
        for (int x = 0; x < kPanel; ++x) {
            // Reading the bytes directly checks the layout independently of encodeBmp24(), which
            // produced the expectation above.
            const std::uint8_t* p = &file[54 + fileRow * 432 + x * 3];
            ASSERT_EQ((Rgb{p[2], p[1], p[0]}), rgbAt(canvas.surface(), x, y));
        }
    }
}

TEST(CanvasSnapshot, Sizes) {
    Canvas canvas = panelWith(patternImage(50, 40));
    struct Case {
        std::optional<int> width, height;
        int expectedWidth, expectedHeight;
    };
    // A positive size is in pixels, zero or an omitted one means the surface's own side, and a
    // negative one is a percentage of that side: -25 gives 36 and -200 gives 288. The -5 and -1
    // are raised to 10 %, 14.4 cut to 14. Width and height are worked out separately, so the kinds
    // can be mixed.
    const Case cases[] = {
        {{}, {}, 144, 144}, {0, 0, 144, 144},   {72, {}, 72, 144},    {{}, 36, 144, 36},
        {200, 50, 200, 50}, {-50, -50, 72, 72}, {-100, -25, 144, 36}, {-5, -1, 14, 14},  // at least 10 %
        {-200, 1, 288, 1},  {-10, 0, 14, 144},
    };
    for (const auto& c : cases) {
        // 999 stands for an omitted argument in the trace.
        SCOPED_TRACE(std::to_string(c.width.value_or(999)) + " x " + std::to_string(c.height.value_or(999)));
        const Bytes file = canvas.snapshot(c.width, c.height);
        const auto expected =
            c.expectedWidth == kPanel && c.expectedHeight == kPanel
                ? std::optional<Image>(canvas.surface())
                : scaleImage(canvas.surface(), c.expectedWidth, c.expectedHeight, ScaleFilter::Halftone);
        ASSERT_TRUE(expected);
        EXPECT_EQ(file, encodeBmp24(*expected));
    }
    canvas.setScaleFilter(ScaleFilter::KeepOrDrop);
    // A scaled snapshot follows the canvas's filter; the cases above used the default, Halftone.
    EXPECT_EQ(canvas.snapshot(100, 30),
              encodeBmp24(*scaleImage(canvas.surface(), 100, 30, ScaleFilter::KeepOrDrop)));
    // Beyond the picture limits: no bytes rather than a damaged or enormous file.
    EXPECT_TRUE(canvas.snapshot(kMaxSide + 1, 10).empty());
    // This is the smallest int, written as a difference because 2147483648 does not fit one. It
    // cannot be negated within int, and as a percentage of 144 it gives about 3.09 billion, past
    // int again.
    EXPECT_TRUE(canvas.snapshot(-2147483647 - 1, -2147483647 - 1).empty());
}

TEST(Canvas, ASizeOutsideTheLimitsGivesAnInertEmptySurface) {
    for (const auto& [w, h] : {std::pair{0, 144}, std::pair{-1, -1}, std::pair{kMaxSide + 1, 1}}) {
        Canvas canvas(w, h);
        // The width reads 0 even for kMaxSide + 1 by 1, where just one side is out of range: the
        // size is refused, not clamped.
        EXPECT_EQ(canvas.width(), 0);
        canvas.setBackgroundPicture(encodeBmp24(patternImage(10, 10)));
        canvas.erase();
        canvas.drawPicture(patternImage(10, 10), 0, 0);
        EXPECT_TRUE(canvas.snapshot().empty());
        // A usable canvas reports its whole surface at first; this one has nothing to paint, even
        // after the calls above.
        EXPECT_FALSE(canvas.takeChangedArea());
    }
}

}  // namespace
}  // namespace vantrel::picture
