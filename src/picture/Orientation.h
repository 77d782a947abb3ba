#pragma once

#include <cstdint>

#include "picture/DecodeResult.h"
#include "picture/Image.h"

namespace vantrel::picture {

// How a picture's stored pixels are to be turned to be seen upright, by the numbers of the
// EXIF orientation tag (TIFF 6.0): where the stored picture's first row and first column go.
enum class Orientation : std::uint8_t {
    Normal = 1,            // first row at the top, first column on the left
    MirrorHorizontal = 2,  // first row at the top, first column on the right
    Rotate180 = 3,         // first row at the bottom, first column on the right
    MirrorVertical = 4,    // first row at the bottom, first column on the left
    Transpose = 5,         // first row on the left, first column at the top
    Rotate90 = 6,          // first row on the right, first column at the top: turn a quarter clockwise
    Transverse = 7,        // first row on the right, first column at the bottom
    Rotate270 = 8,         // first row on the left, first column at the bottom: a quarter anticlockwise
};

// The orientation of a tag value, or Normal for a value that names none (0, 9 and above).
Orientation orientationFromNumber(unsigned number);

// True for the four orientations that swap width and height.
bool swapsSides(Orientation orientation);

// The picture as it is to be seen: `image` turned and mirrored as `orientation` asks, its
// coverage plane with it. Normal gives the picture itself without a copy; the others make a
// new picture (width and height swapped for the quarter turns), or say OutOfMemory. Every
// decoder of a format that carries an orientation (JPEG's EXIF now; HEIC, WebP and TIFF
// carry the same tag) ends with this.
Decoded orientImage(Image image, Orientation orientation);

}  // namespace vantrel::picture
