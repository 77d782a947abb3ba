// The caption glow's pixels: a small golden case and the properties a glow must have.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <array>

#include "platform/CaptionGlow.h"

namespace vantrel::platform {
namespace {

// Letters as the caption draws them: white on transparent, premultiplied.
QImage transparentLetters(int width, int height) {
    QImage letters(width, height, QImage::Format_ARGB32_Premultiplied);
    letters.fill(Qt::transparent);
    return letters;
}

QImage dot(int size) {
    QImage letters = transparentLetters(size, size);
    letters.setPixel(size / 2, size / 2, qRgba(255, 255, 255, 255));
    return letters;
}

// An asymmetric stroke: an L of coverage, so a swapped axis or a flipped row shows.
QImage stroke() {
    QImage letters = transparentLetters(15, 11);
    for (int y = 3; y <= 7; ++y) letters.setPixel(5, y, qRgba(255, 255, 255, 255));
    for (int x = 5; x <= 9; ++x) letters.setPixel(x, 7, qRgba(255, 255, 255, 255));
    return letters;
}

TEST(CaptionGlow, OneDotSpreadsIntoThisHalo) {
    // Radius 3: three box blurs of radius 1 along rows and columns, each rounding down, the
    // result times the gain of 3 at full strength.
    constexpr std::array<std::array<int, 7>, 7> kAlpha{{
        {0, 3, 6, 6, 6, 3, 0},
        {3, 9, 18, 21, 18, 9, 3},
        {6, 18, 36, 42, 36, 18, 6},
        {6, 21, 42, 48, 42, 21, 6},
        {6, 18, 36, 42, 36, 18, 6},
        {3, 9, 18, 21, 18, 9, 3},
        {0, 3, 6, 6, 6, 3, 0},
    }};
    const QColor amber(255, 200, 0);
    const QImage glow = captionGlow(dot(7), 3, 10, amber);
    ASSERT_EQ(glow.size(), QSize(7, 7));
    EXPECT_EQ(glow.format(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            const int alpha = kAlpha[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            EXPECT_EQ(glow.pixel(x, y), qPremultiply(qRgba(255, 200, 0, alpha))) << x << "," << y;
        }
    }
}

TEST(CaptionGlow, HalfStrengthHalvesTheOpacityAndStrengthBeyondTenAddsNothing) {
    const QImage full = captionGlow(dot(7), 3, 10, Qt::white);
    const QImage half = captionGlow(dot(7), 3, 5, Qt::white);
    EXPECT_EQ(captionGlow(dot(7), 3, 14, Qt::white), full);
    // The centre: 16 after the blurs, times 3 times 0.5.
    EXPECT_EQ(qAlpha(half.pixel(3, 3)), 24);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_LE(qAlpha(half.pixel(x, y)), qAlpha(full.pixel(x, y)));
}

TEST(CaptionGlow, NoCoverageOrNoStrengthGivesNoGlow) {
    for (const auto& [letters, strength] :
         {std::pair{transparentLetters(20, 9), 10}, std::pair{stroke(), 0}}) {
        const QImage glow = captionGlow(letters, 4, strength, Qt::white);
        ASSERT_EQ(glow.size(), letters.size());
        for (int y = 0; y < glow.height(); ++y)
            for (int x = 0; x < glow.width(); ++x) EXPECT_EQ(glow.pixel(x, y), 0u) << x << "," << y;
    }
}

TEST(CaptionGlow, FollowsTheLettersCoverageOnlyAndKeepsTheirPlace) {
    // Letters drawn in another colour but with the same coverage glow the same.
    QImage red = stroke();
    for (int y = 0; y < red.height(); ++y)
        for (int x = 0; x < red.width(); ++x)
            if (qAlpha(red.pixel(x, y)) != 0) red.setPixel(x, y, qRgba(255, 0, 0, 255));
    const QImage glow = captionGlow(stroke(), 6, 10, Qt::white);
    EXPECT_EQ(captionGlow(red, 6, 10, Qt::white), glow);

    // Mirrored letters give the mirrored glow (the blur treats both edges and axes alike).
    EXPECT_EQ(captionGlow(stroke().mirrored(true, false), 6, 10, Qt::white), glow.mirrored(true, false));
    EXPECT_EQ(captionGlow(stroke().mirrored(false, true), 6, 10, Qt::white), glow.mirrored(false, true));

    // Brightest at the stroke's corner, where most coverage meets; nothing far from it.
    int brightest = 0;
    QPoint at;
    for (int y = 0; y < glow.height(); ++y) {
        for (int x = 0; x < glow.width(); ++x) {
            if (qAlpha(glow.pixel(x, y)) > brightest) {
                brightest = qAlpha(glow.pixel(x, y));
                at = QPoint(x, y);
            }
        }
    }
    EXPECT_GT(brightest, 0);
    EXPECT_LE((at - QPoint(5, 7)).manhattanLength(), 2) << at.x() << "," << at.y();
    EXPECT_EQ(qAlpha(glow.pixel(14, 0)), 0);
    EXPECT_EQ(qAlpha(glow.pixel(0, 0)), 0);
}

}  // namespace
}  // namespace vantrel::platform
