/*
 * Draws the preview and the icon as one flat disc each, and builds the indexed icon from the alpha
 * of the drawn one. The signatures match those in Preview.cpp and Icon.cpp, so a program can link
 * only one set.
 */
#include <cmath>

#include "Artwork.h"

namespace vantrel::artwork {

Raster drawPreview() {
    Raster raster(kPreviewWidth, kPreviewHeight, hex(0xFFFFFF));
    // The shape is a signed distance, negative inside the radius of 50.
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
        // The fourth byte of each pixel is alpha, and half coverage or more counts as opaque.
        const bool shows = rgba[i * 4 + 3] >= 128;
        image.indices.push_back(shows ? 1 : 0);
        image.opaque.push_back(shows ? 1 : 0);
    }
    return image;
}

}  // namespace vantrel::artwork
