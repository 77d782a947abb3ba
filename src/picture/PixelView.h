#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/Image.h"

namespace vantrel::picture {

// Order in which the rows of a picture lie in memory.
enum class RowOrder { TopDown, BottomUp };

// A read-only view of 24-bit pixels that someone else owns: an Image, or the pixel rows of
// a BMP file still in the file's bytes. It stays valid as long as those bytes do.
//
// Layout: `height` rows of `width` pixels, each pixel three bytes blue, green, red; row
// starts are `stride` bytes apart (at least width * 3; the rest of a row is padding). The
// first stored row is the top row (TopDown) or the bottom row (BottomUp). Coverage, when
// present, is one byte per pixel, rows top-down without padding, as in Image.
struct PixelView {
    const std::uint8_t* pixels = nullptr;  // first byte of the first stored row
    std::size_t stride = 0;
    RowOrder order = RowOrder::TopDown;
    int width = 0;
    int height = 0;
    const std::uint8_t* coverage = nullptr;  // null: opaque

    bool empty() const { return width <= 0 || height <= 0; }
    bool hasCoverage() const { return coverage != nullptr; }
    std::size_t pixelCount() const {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }

    // The pixels of picture row y (0 = top).
    const std::uint8_t* row(int y) const {
        const int stored = order == RowOrder::TopDown ? y : height - 1 - y;
        return pixels + static_cast<std::size_t>(stored) * stride;
    }
    const std::uint8_t* coverageRow(int y) const {
        return coverage + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    }
    // True when the rows lie back to back from the top row down, so the pixels can be
    // read as one run of width * height * 3 bytes.
    bool contiguous() const {
        return order == RowOrder::TopDown && stride == static_cast<std::size_t>(width) * 3;
    }
};

// The whole of `image`, with its coverage plane when it has one.
inline PixelView viewOf(const Image& image) {
    PixelView view;
    view.pixels = image.data();
    view.stride = image.rowBytes();
    view.order = RowOrder::TopDown;
    view.width = image.width();
    view.height = image.height();
    view.coverage = image.hasCoverage() ? image.coverage() : nullptr;
    return view;
}

}  // namespace vantrel::picture
