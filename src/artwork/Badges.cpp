// The fourteen badges: a gold "VIP" plate with a glint sweeping across it.
//
// A badge replaces every pixel of its 27 x 15 rectangle over the photo, so it is a whole
// plate with a dark edge that reads on any picture. It is pixel art in a handful of flat
// colours (see Palette.h); at another size each of its pixels is drawn as a block. The glint crosses in
// badges 4 to 11; badges 12 to 3 are the plain plate, so the turn from 14 back to 1, and the 2 to 1 step
// where the animation loops, show no jump.

#include <array>
#include <string_view>

#include "artwork/Artwork.h"
#include "artwork/Palette.h"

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

// The design pixel that pixel `at` of a picture `shown` pixels long samples, of a design
// `design` pixels long: the one under its centre.
int designPixel(int at, int shown, int design) {
    return (2 * at + 1) * design / (2 * shown);
}

Colour designColour(int x, int y, int glint) {
    if (isEdge(x, y)) return kBadgeEdge;
    if (isLetter(x, y)) return kBadgeLetter;
    if (isLetter(x - 1, y - 1)) return kBadgeLetterShadow;
    if (inGlint(x, y, glint)) return kBadgeShine;
    return plateColour(y);
}

}  // namespace

Raster drawBadge(int badge, int width, int height) {
    Raster raster(width, height, kBadgeEdge);
    const int glint = glintPosition(badge);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            raster.set(x, y,
                       designColour(designPixel(x, width, kBadgeWidth), designPixel(y, height, kBadgeHeight),
                                    glint));
    }
    return raster;
}

}  // namespace vantrel::artwork
