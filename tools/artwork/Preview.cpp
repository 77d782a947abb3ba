// The preview picture: a finished avatar in use, on a chat profile card.
//
// The window shows the 144 x 231 picture stretched into 148 x 167, so everything is drawn
// in the units of that shown area (the raster's scale) and comes out round on screen.

#include <cmath>
#include <numbers>

#include "Pictures.h"
#include "Font.h"
#include "artwork/Palette.h"
#include "artwork/Shapes.h"

namespace vantrel::artwork {

namespace {

using namespace palette;
using namespace shapes;

constexpr double kWidth = kPreviewShownWidth;
constexpr double kHeight = kPreviewShownHeight;

// The card's parts, in shown units.
constexpr double kBannerBottom = 46;
constexpr double kAvatarSize = card::kAvatarSize;
constexpr double kAvatarLeft = card::kAvatarLeft;
constexpr double kAvatarTop = card::kAvatarTop;
static_assert(kAvatarLeft == (kWidth - kAvatarSize) / 2, "the sample avatar is centred on the card");
constexpr double kAvatarRadius = 12;
constexpr double kRingWidth = 2.5;
// The badge is shown larger than on a real avatar of this size, so that it reads.
constexpr double kBadgePixel = 1;
constexpr int kShownBadge = 5;  // the glint just coming on, clear of the letters

// The portrait's own colours.
constexpr Colour kSkyTop = hex(0x9FE3E0);
constexpr Colour kSkyBottom = hex(0xD8F3EC);
constexpr Colour kSun = hex(0xFFE7A8);
constexpr Colour kSkin = hex(0xF2C4A5);
constexpr Colour kSkinShade = hex(0xE3A98A);
constexpr Colour kHair = hex(0x3A2A4A);
constexpr Colour kSweater = hex(0xF2736B);
constexpr Colour kSweaterShade = hex(0xD95C5C);
constexpr Colour kBlushCheek = hex(0xF29A9A, 0.55f);

// The ring's colour at a point, by the angle round the avatar's centre.
Paint ringPaint(Point centre) {
    return [centre](Point p) {
        const double angle = std::atan2(p.y - centre.y, p.x - centre.x);
        return waveColour(angle / (2 * std::numbers::pi) * 2 + 0.15);
    };
}

void drawBanner(Raster& raster) {
    raster.fill(rect(0, 0, kWidth, kBannerBottom),
                linear({0, 0}, {kWidth, kBannerBottom}, kViolet, kMagenta, kCoral));
    // Soft light circles, as on a photo banner.
    raster.fill(circle({18, 8}, 22), Colour{1, 1, 1, 0.10f});
    raster.fill(circle({128, 38}, 26), Colour{1, 1, 1, 0.12f});
    raster.fill(circle({140, 4}, 10), Colour{1, 1, 1, 0.14f});
    raster.fill(sparkle({24, 34}, 4), Colour{1, 1, 1, 0.7f});
    raster.fill(sparkle({122, 14}, 3), Colour{1, 1, 1, 0.6f});
}

// A sample photo: a person on a summer sky, cut to the avatar's rounded square.
void drawPortrait(Raster& raster, const Shape& clip) {
    const double left = kAvatarLeft;
    const double top = kAvatarTop;
    const double s = kAvatarSize / 64;  // the portrait is laid out on a 64-unit square
    auto at = [&](double x, double y) { return Point{left + x * s, top + y * s}; };
    auto fill = [&](const Shape& shape, const Paint& paint) { raster.fill(intersect(shape, clip), paint); };

    fill(rect(left, top, left + kAvatarSize, top + kAvatarSize),
         linear(at(0, 0), at(0, 64), kSkyTop, kSkyBottom));
    fill(circle(at(50, 14), 8 * s), solid(kSun));
    // Hair behind the head, then body, neck, face, and the fringe over the face.
    fill(roundedRect(left + 17 * s, top + 14 * s, left + 47 * s, top + 50 * s, 14 * s), solid(kHair));
    fill(ellipse(at(32, 66), 25 * s, 18 * s), linear(at(12, 50), at(52, 66), kSweater, kSweaterShade));
    fill(roundedRect(left + 27.5 * s, top + 36 * s, left + 36.5 * s, top + 51 * s, 4 * s), solid(kSkinShade));
    fill(ellipse(at(32, 31), 11.5 * s, 13.5 * s), solid(kSkin));
    fill(intersect(ellipse(at(32, 22), 14 * s, 11 * s), rect(left, top, left + kAvatarSize, top + 25 * s)),
         solid(kHair));
    fill(circle(at(26.5, 33), 2.3 * s), solid(kBlushCheek));
    fill(circle(at(37.5, 33), 2.3 * s), solid(kBlushCheek));
    fill(circle(at(27.5, 29), 1.2 * s), solid(kInk));
    fill(circle(at(36.5, 29), 1.2 * s), solid(kInk));
    fill(intersect(annulus(at(32, 33), 3.2 * s, 0.7 * s),
                   rect(left, top + 34 * s, left + kAvatarSize, top + 64 * s)),
         solid(kInk));
}

// The badge's own pixels, each shown as a square of `pixel` units.
void drawBadgeAt(Raster& raster, double left, double top, double pixel) {
    const Raster badge = drawBadge(kShownBadge);
    for (int y = 0; y < badge.height(); ++y) {
        for (int x = 0; x < badge.width(); ++x) {
            const double cellLeft = left + x * pixel;
            const double cellTop = top + y * pixel;
            // The cells overlap a little so no seam shows between them.
            raster.fill(
                rect(cellLeft - 0.02, cellTop - 0.02, cellLeft + pixel + 0.02, cellTop + pixel + 0.02),
                badge.at(x, y));
        }
    }
}

void drawAvatar(Raster& raster) {
    const double right = kAvatarLeft + kAvatarSize;
    const double bottom = kAvatarTop + kAvatarSize;
    const Point centre{kAvatarLeft + kAvatarSize / 2, kAvatarTop + kAvatarSize / 2};
    // A white mat, then the animated ring, then the photo inside it.
    raster.fill(roundedRect(kAvatarLeft - 5, kAvatarTop - 5, right + 5, bottom + 5, kAvatarRadius + 5),
                kWhite);
    raster.fill(roundedRect(kAvatarLeft - kRingWidth, kAvatarTop - kRingWidth, right + kRingWidth,
                            bottom + kRingWidth, kAvatarRadius + kRingWidth),
                ringPaint(centre));
    drawPortrait(raster, roundedRect(kAvatarLeft, kAvatarTop, right, bottom, kAvatarRadius));
    const double badgeWidth = kBadgeWidth * kBadgePixel;
    drawBadgeAt(raster, right - badgeWidth + 9, kAvatarTop - 6, kBadgePixel);
}

// The name with a verified mark, the handle and the online line.
void drawIdentity(Raster& raster) {
    constexpr double kNamePixel = 2;
    constexpr std::string_view kName = "MIRA";
    const double nameWidth = textWidth(kName) * kNamePixel;
    constexpr double kMarkRadius = 4.5;
    const double nameLeft = (kWidth - nameWidth - 2 * kMarkRadius - 4) / 2;
    const double nameTop = 87;
    drawText(raster, nameLeft, nameTop, kNamePixel, kName, kInk);

    const Point mark{nameLeft + nameWidth + 4 + kMarkRadius, nameTop + kFontHeight * kNamePixel / 2};
    raster.fill(circle(mark, kMarkRadius),
                linear({mark.x - 4, mark.y - 4}, {mark.x + 4, mark.y + 4}, kViolet, kMagenta));
    raster.fill(unite(capsule({mark.x - 2.2, mark.y + 0.1}, {mark.x - 0.6, mark.y + 1.8}, 0.75),
                      capsule({mark.x - 0.6, mark.y + 1.8}, {mark.x + 2.3, mark.y - 1.6}, 0.75)),
                kWhite);

    // Online: a green dot and a status line.
    const double lineTop = 103;
    raster.fill(circle({50, lineTop + 1.5}, 2.5), kOnline);
    raster.fill(roundedRect(56, lineTop, 98, lineTop + 3, 1.5), kLilacDeep);
}

// Three counters, each a number over a short label.
void drawCounters(Raster& raster) {
    constexpr double kTop = 114;
    constexpr double kDigitPixel = 1.4;
    constexpr std::string_view kCounts[] = {"128", "4.2K", "96"};
    constexpr double kColumns[] = {30, 74, 118};
    for (int i = 0; i < 3; ++i) {
        const double width = textWidth(kCounts[i]) * kDigitPixel;
        drawText(raster, kColumns[i] - width / 2, kTop, kDigitPixel, kCounts[i], kInk);
        raster.fill(roundedRect(kColumns[i] - 10, kTop + 11, kColumns[i] + 10, kTop + 13.5, 1.25), kLine);
    }
    raster.fill(rect(52, kTop, 52.8, kTop + 13.5), kLine);
    raster.fill(rect(96, kTop, 96.8, kTop + 13.5), kLine);
}

// A filled message button and an outlined follow button.
void drawButtons(Raster& raster) {
    constexpr double kTop = 139;
    constexpr double kBottom = 157;
    constexpr double kRadius = (kBottom - kTop) / 2;
    const Point bubble{42, (kTop + kBottom) / 2};
    raster.fill(roundedRect(12, kTop, 72, kBottom, kRadius),
                linear({12, kTop}, {72, kBottom}, kViolet, kMagenta));
    raster.fill(unite(roundedRect(bubble.x - 7, bubble.y - 5, bubble.x + 7, bubble.y + 4, 3),
                      capsule({bubble.x - 3, bubble.y + 3}, {bubble.x - 5, bubble.y + 6.5}, 1.2)),
                kWhite);
    for (int i = -1; i <= 1; ++i) raster.fill(circle({bubble.x + i * 3.5, bubble.y - 0.5}, 1.1), kMagenta);

    const Point plus{106, (kTop + kBottom) / 2};
    raster.fill(subtract(roundedRect(76, kTop, 136, kBottom, kRadius),
                         roundedRect(77.4, kTop + 1.4, 134.6, kBottom - 1.4, kRadius - 1.4)),
                kViolet);
    raster.fill(unite(capsule({plus.x - 4.5, plus.y}, {plus.x + 4.5, plus.y}, 1.1),
                      capsule({plus.x, plus.y - 4.5}, {plus.x, plus.y + 4.5}, 1.1)),
                kViolet);
}

}  // namespace

Raster drawPreview() {
    Raster raster(kPreviewWidth, kPreviewHeight, kWhite);
    raster.setScale(kWidth / kPreviewWidth, kHeight / kPreviewHeight);
    drawBanner(raster);
    drawAvatar(raster);
    drawIdentity(raster);
    drawCounters(raster);
    drawButtons(raster);
    return raster;
}

}  // namespace vantrel::artwork
