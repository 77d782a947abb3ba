#include <cmath>

#include "Artwork.h"

namespace vantrel::artwork {

Raster drawBackgroundFrame(int frame) {
    Raster raster(kFrameSize, kFrameSize, hex(0xF4F2FB));
    const Colour ring = mix(hex(0x6C4CF0), hex(0xE0409A), (frame - 1) / double(kFrameCount));
    for (int i = 0; i < kFrameSize; ++i) {
        raster.set(i, 0, ring);
        raster.set(i, kFrameSize - 1, ring);
        raster.set(0, i, ring);
        raster.set(kFrameSize - 1, i, ring);
    }
    return raster;
}

Raster drawBadge(int badge) {
    return Raster(kBadgeWidth, kBadgeHeight,
                  mix(hex(0xF0C040), hex(0xF07050), (badge - 1) / double(kBadgeCount)));
}

Raster drawPreview() {
    Raster raster(kPreviewWidth, kPreviewHeight, hex(0xFFFFFF));
    raster.fill([](Point p) { return std::hypot(p.x - 72, p.y - 70) - 50; }, hex(0x6C4CF0));
    return raster;
}

Raster drawIcon(int size) {
    Raster raster(size, size, Colour{0, 0, 0, 0});
    const double r = size * 0.45;
    raster.fill([size, r](Point p) { return std::hypot(p.x - size / 2.0, p.y - size / 2.0) - r; },
                hex(0x6C4CF0));
    return raster;
}

IconImage iconImage(int size) {
    IconImage image;
    image.size = size;
    image.palette[1] = 0x6C4CF0;
    const std::vector<std::uint8_t> rgba = drawIcon(size).rgba8();
    for (std::size_t i = 0; i < static_cast<std::size_t>(size) * size; ++i) {
        const bool shows = rgba[i * 4 + 3] >= 128;
        image.indices.push_back(shows ? 1 : 0);
        image.opaque.push_back(shows ? 1 : 0);
    }
    return image;
}

}  // namespace vantrel::artwork
