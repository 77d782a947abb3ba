// The program icon: an avatar in its bright ring on the brand's gradient tile, with the gold
// badge dot. Drawn on a unit square, so every size is the same design; the small sizes for
// the window are then reduced to 16 colours with a one-bit mask.

#include <array>
#include <cmath>
#include <limits>

#include "Pictures.h"
#include "artwork/Palette.h"
#include "artwork/Shapes.h"

namespace vantrel::artwork {

namespace {

using namespace palette;
using namespace shapes;

// The 16 colours of the small icons: the design's own colours and the tints its edges need.
constexpr std::array<std::uint32_t, 16> kIconPalette{
    0x000000,  // under the mask only
    0xFFFFFF, 0x7050F0, 0xA040E0, 0xE040B0, 0xF05080, 0xF07050, 0xF0C040, 0xF0E070,
    0x401050, 0xB8A8F8, 0xF0A0D8, 0xF8B8A8, 0x4A30B0, 0xF8D8E8, 0xE0A030,
};

// Up to this size the icon leaves out the frame, which would not read.
constexpr int kSmallIcon = 16;

// A pixel shows when its coverage is at least this.
constexpr float kMaskThreshold = 0.5f;

double squaredDistance(const Colour& c, std::uint32_t rgb) {
    const Colour p = hex(rgb);
    // Weighted as the eye weighs the channels, roughly.
    const double dr = c.red - p.red;
    const double dg = c.green - p.green;
    const double db = c.blue - p.blue;
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

std::uint8_t nearestEntry(const Colour& colour) {
    std::uint8_t best = 1;
    double bestDistance = std::numeric_limits<double>::max();
    for (std::size_t i = 1; i < kIconPalette.size(); ++i) {
        const double d = squaredDistance(colour, kIconPalette[i]);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<std::uint8_t>(i);
        }
    }
    return best;
}

}  // namespace

Raster drawIcon(int size) {
    Raster raster(size, size, Colour{0, 0, 0, 0});
    // Drawing units: the icon is a 1 x 1 square.
    raster.setScale(1.0 / size, 1.0 / size);
    // A pixel's worth of units, to keep the smallest strokes at least one pixel wide.
    const double px = 1.0 / size;

    const Shape tile = roundedRect(0.02, 0.02, 0.98, 0.98, 0.22);
    raster.fill(tile, linear({0.1, 0.05}, {0.9, 0.95}, kViolet, kMagenta, kCoral));
    raster.fill(intersect(tile, circle({0.2, 0.15}, 0.45)), Colour{1, 1, 1, 0.10f});

    if (size <= kSmallIcon) {
        // Too small for the frame: a bold figure on the tile.
        raster.fill(intersect(unite(circle({0.47, 0.42}, 0.17), ellipse({0.47, 0.98}, 0.36, 0.3)), tile),
                    kWhite);
    } else {
        // The avatar: its ring, a white frame, then the figure cut to the frame.
        const double ring = std::max(0.07, px);
        const Shape frame = roundedRect(0.2, 0.2, 0.8, 0.8, 0.14);
        raster.fill(subtract(frame, grow(frame, -ring)), kWhite);
        const Shape inside = grow(frame, -ring * 1.6);
        raster.fill(intersect(unite(circle({0.5, 0.41}, 0.105), ellipse({0.5, 0.76}, 0.2, 0.18)), inside),
                    kWhite);
    }

    // The badge: a gold dot on the upper right corner, edged dark so it stands apart.
    const Point badge{0.78, 0.22};
    const double badgeRadius = size <= kSmallIcon ? 0.2 : 0.16;
    raster.fill(circle(badge, badgeRadius), kBadgeEdge);
    raster.fill(circle(badge, badgeRadius - std::max(0.035, px)),
                linear({0.7, 0.12}, {0.86, 0.32}, kBadgeGoldLight, kBadgeGoldDeep));
    if (size > kSmallIcon) raster.fill(sparkle({badge.x, badge.y}, 0.08), kWhite);
    return raster;
}

IconImage iconImage(int size) {
    const Raster raster = drawIcon(size);
    IconImage image;
    image.size = size;
    image.palette = kIconPalette;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Colour c = raster.at(x, y);
            const bool shows = c.alpha >= kMaskThreshold;
            image.indices.push_back(shows ? nearestEntry(c) : 0);
            image.opaque.push_back(shows ? 1 : 0);
        }
    }
    return image;
}

}  // namespace vantrel::artwork
