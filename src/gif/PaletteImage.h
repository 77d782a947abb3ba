#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantrel::gif {

struct PaletteColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const PaletteColour&, const PaletteColour&) = default;
};

// A frame converted to 8 bits per pixel: always 256 colour-table entries (unused ones
// black) and one palette index per pixel. Indices are kept rows top-down without
// padding, in the order the stream writer encodes them.
struct PaletteImage {
    int width = 0;
    int height = 0;
    std::array<PaletteColour, 256> colours{};
    std::vector<std::uint8_t> indices;  // width * height entries, index (y * width + x)
    // Entries of the colour table written for the image: a power of two, 2 to 256. Fewer
    // than 256 only for the small tables of the differences that --optimize stores.
    int tableSize = 256;
    // The LZW minimum code size its image data is written with, 2 to 8: every index is
    // below 2^codeSize. Below 8 only in the compact output, for images of few indices.
    int codeSize = kBitsPerPixel;

    std::size_t pixelCount() const {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }

    static constexpr int kBitsPerPixel = 8;
};

}  // namespace vantrel::gif
