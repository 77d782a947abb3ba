/*
 * Holds pictures to the size limits and allocates their planes, reporting failed allocations
 * through the return value instead of an exception.
 */
#include "picture/Image.h"

#include <algorithm>
#include <new>

namespace vantrel::picture {

bool withinLimits(std::int64_t width, std::int64_t height) {
    // The sides are tested before the product, so the multiplication cannot overflow: 16384 x
    // 16384 gives 2^28, which is then refused for exceeding 2^26.
    return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
           width * height <= kMaxPixels;
}

std::optional<Image> Image::create(int width, int height, Coverage coverage) {
    if (!withinLimits(width, height)) return std::nullopt;
    Image image;
    const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    try {
        image.m_pixels.assign(pixels * 3, 0);
        if (coverage == Coverage::Present) image.m_coverage.assign(pixels, 255);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    image.m_width = width;
    image.m_height = height;
    return image;
}

bool Image::addCoverage() {
    if (hasCoverage()) return true;
    try {
        m_coverage.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 255);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool Image::hasTransparency() const {
    // Without a coverage plane the range is empty and any_of gives false, so that case needs no
    // test.
    return std::any_of(m_coverage.begin(), m_coverage.end(), [](std::uint8_t c) { return c != 255; });
}

}  // namespace vantrel::picture
