/*
 * Builds the upright picture by walking over its pixels and copying each from where it lies in the
 * stored one. orientImage takes the new size from swapsSides and the source positions from
 * storedPixel, so both must agree on which orientations exchange x and y, or reads would leave the
 * stored picture.
 */
#include "picture/Orientation.h"

#include <cstring>
#include <utility>

namespace vantrel::picture {

namespace {

// Where the pixel seen at (x, y) lies in the stored picture of width x height.
struct Source {
    int x;
    int y;
};

// Here x and y run over the shown picture, while width and height are the stored sides. With 3 x 2
// stored and Rotate90, shown (0, 0) comes from stored (0, 1): the bottom left pixel moves to the
// top left.
Source storedPixel(Orientation orientation, int x, int y, int width, int height) {
    switch (orientation) {
        case Orientation::Normal:
            return {x, y};
        case Orientation::MirrorHorizontal:
            return {width - 1 - x, y};
        case Orientation::Rotate180:
            return {width - 1 - x, height - 1 - y};
        case Orientation::MirrorVertical:
            return {x, height - 1 - y};
        case Orientation::Transpose:
            return {y, x};
        case Orientation::Rotate90:
            return {y, height - 1 - x};
        case Orientation::Transverse:
            return {width - 1 - y, height - 1 - x};
        case Orientation::Rotate270:
            return {width - 1 - y, x};
    }
    return {x, y};
}

}  // namespace

Orientation orientationFromNumber(unsigned number) {
    // The enumerators fill 1 to 8 without a gap, so past this check the cast gives a named one.
    if (number < 1 || number > 8) return Orientation::Normal;
    return static_cast<Orientation>(number);
}

bool swapsSides(Orientation orientation) {
    return orientation == Orientation::Transpose || orientation == Orientation::Rotate90 ||
           orientation == Orientation::Transverse || orientation == Orientation::Rotate270;
}

Decoded orientImage(Image image, Orientation orientation) {
    if (orientation == Orientation::Normal || image.empty()) return image;
    const int width = image.width();
    const int height = image.height();
    const bool swapped = swapsSides(orientation);
    const int shownWidth = swapped ? height : width;
    const int shownHeight = swapped ? width : height;
    Decoded shown =
        createImage(shownWidth, shownHeight, image.hasCoverage() ? Coverage::Present : Coverage::None);
    if (!shown) return shown.cause();
    for (int y = 0; y < shownHeight; ++y) {
        std::uint8_t* to = shown->row(y);
        std::uint8_t* toCoverage = image.hasCoverage() ? shown->coverageRow(y) : nullptr;
        for (int x = 0; x < shownWidth; ++x, to += 3) {
            const Source from = storedPixel(orientation, x, y, width, height);
            std::memcpy(to, image.pixel(from.x, from.y), 3);
            // Coverage has one byte a pixel against three of colour, hence the index x beside the
            // pointer that steps by 3.
            if (toCoverage) toCoverage[x] = image.coverageRow(from.y)[from.x];
        }
    }
    return shown;
}

}  // namespace vantrel::picture
