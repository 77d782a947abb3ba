// The fourteen badges: a gold "VIP" plate with a glint sweeping across it.
//
// A badge replaces every pixel of its 27 x 15 rectangle over the photo, so it is a whole
// plate with a dark edge that reads on any picture. It is pixel art in a handful of flat
// colours (see Palette.h). The glint crosses in badges 4 to 11; badges 12 to 3 are the
// plain plate, so the turn from 14 back to 1, and the 2 to 1 step where the animation loops,
// show no jump.

#include <array>
#include <string_view>

#include "Artwork.h"
#include "Palette.h"

namespace vantrel::artwork {

namespace {

using namespace palette;

constexpr int kRight = kBadgeWidth - 1;
constexpr int kBottom = kBadgeHeight - 1;

// The word, two pixels thick, placed at kWordLeft, kWordTop.
// clang-format off
constexpr std::array<std::string_view, 7> kWord{
    "##...##.##.#####.",
    "##...##.##.##..##",
    "##...##.##.##..##",
    ".##.##..##.#####.",
    ".##.##..##.##....",
    "..###...##.##....",
    "...#....##.##....",
};
// clang-format on
constexpr int kWordLeft = 5;
constexpr int kWordTop = 4;

// The glint: a band across the plate at 45 degrees, where x + y runs from its position to
// position + kGlintWidth - 1, and a thin second band kGlintGap behind it.
constexpr int kGlintFirstBadge = 4;
constexpr int kGlintLastBadge = 11;
constexpr int kGlintStep = 5;  // pixels of x + y per badge
constexpr int kGlintStart = 2;
constexpr int kGlintWidth = 2;
constexpr int kGlintGap = 3;

// Where the glint is on a badge, or -100 when the plate shows no glint.
int glintPosition(int badge) {
    if (badge < kGlintFirstBadge || badge > kGlintLastBadge) return -100;
    return kGlintStart + (badge - kGlintFirstBadge) * kGlintStep;
}

bool inGlint(int x, int y, int position) {
    const int d = x + y - position;
    return (d >= 0 && d < kGlintWidth) || d == -kGlintGap;
}

// The plate's gold in three bands, light at the top.
Colour plateColour(int y) {
    if (y <= 4) return kBadgeGoldLight;
    if (y <= 9) return kBadgeGold;
    return kBadgeGoldDeep;
}

bool isEdge(int x, int y) {
    if (x == 0 || y == 0 || x == kRight || y == kBottom) return true;
    // The inner corners, so the gold reads as a rounded plate.
    return (x == 1 || x == kRight - 1) && (y == 1 || y == kBottom - 1);
}

bool isLetter(int x, int y) {
    const int row = y - kWordTop;
    const int column = x - kWordLeft;
    if (row < 0 || row >= static_cast<int>(kWord.size())) return false;
    if (column < 0 || column >= static_cast<int>(kWord[0].size())) return false;
    return kWord[row][column] == '#';
}

}  // namespace

Raster drawBadge(int badge) {
    Raster raster(kBadgeWidth, kBadgeHeight, kBadgeEdge);
    const int glint = glintPosition(badge);
    for (int y = 0; y < kBadgeHeight; ++y) {
        for (int x = 0; x < kBadgeWidth; ++x) {
            Colour colour = plateColour(y);
            if (isEdge(x, y)) {
                colour = kBadgeEdge;
            } else if (isLetter(x, y)) {
                colour = kBadgeLetter;
            } else if (isLetter(x - 1, y - 1)) {
                colour = kBadgeLetterShadow;
            } else if (inGlint(x, y, glint)) {
                colour = kBadgeShine;
            }
            raster.set(x, y, colour);
        }
    }
    return raster;
}

}  // namespace vantrel::artwork
