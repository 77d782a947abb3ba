#pragma once

// The fixture picture for the decoder tests and small helpers to write files.
//
// An odd-sized, asymmetric picture: blue, with a red bar along the top and a red column
// down the left edge, and one green pixel near the bottom right. Swapped channels turn
// red into blue; flipped rows or columns move the bar, the column or the green pixel.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "picture/Bytes.h"
#include "picture/Image.h"

namespace vantrel::picture::testing {

struct Colour {
    std::uint8_t red, green, blue;
    friend bool operator==(const Colour&, const Colour&) = default;
};

inline constexpr Colour kRed{255, 0, 0};
inline constexpr Colour kBlue{0, 0, 255};
inline constexpr Colour kGreen{0, 255, 0};

inline constexpr int kPictureWidth = 13;
inline constexpr int kPictureHeight = 7;

// Two-colour formats (1 bit per pixel) lose the green pixel to blue.
enum class Colours { Three, Two };

inline Colour pictureColour(int x, int y, int width = kPictureWidth, int height = kPictureHeight,
                            Colours colours = Colours::Three) {
    if (x == width - 2 && y == height - 2 && colours == Colours::Three) return kGreen;
    if (y < 2 && x < width - 4) return kRed;
    if (x < 2) return kRed;
    return kBlue;
}

// The fixture picture itself, as a decoder should give it back.
inline Image fixturePicture(int width = kPictureWidth, int height = kPictureHeight,
                            Colours colours = Colours::Three) {
    Image image = *Image::create(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Colour c = pictureColour(x, y, width, height, colours);
            std::uint8_t* p = image.pixel(x, y);
            p[0] = c.blue;
            p[1] = c.green;
            p[2] = c.red;
        }
    }
    return image;
}

inline Colour colourAt(const Image& image, int x, int y) {
    const std::uint8_t* p = image.pixel(x, y);
    return Colour{p[2], p[1], p[0]};
}

// Compares `image` with the fixture picture; `tolerance` per channel (lossy formats).
inline ::testing::AssertionResult matchesPicture(const Image& image, int tolerance = 0,
                                                 Colours colours = Colours::Three, int width = kPictureWidth,
                                                 int height = kPictureHeight) {
    if (image.width() != width || image.height() != height) {
        return ::testing::AssertionFailure() << "size " << image.width() << "x" << image.height()
                                             << ", expected " << width << "x" << height;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Colour want = pictureColour(x, y, width, height, colours);
            const Colour got = colourAt(image, x, y);
            if (std::abs(want.red - got.red) > tolerance || std::abs(want.green - got.green) > tolerance ||
                std::abs(want.blue - got.blue) > tolerance) {
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << int(got.red) << "," << int(got.green)
                       << "," << int(got.blue) << ", expected " << int(want.red) << "," << int(want.green)
                       << "," << int(want.blue);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// The fixture's colours as a palette: index 0 blue, 1 red, 2 green.
inline const std::vector<Colour>& pictureColours() {
    static const std::vector<Colour> colours{kBlue, kRed, kGreen};
    return colours;
}

inline int pictureIndex(int x, int y, int width = kPictureWidth, int height = kPictureHeight,
                        Colours colours = Colours::Three) {
    const Colour c = pictureColour(x, y, width, height, colours);
    return c == kBlue ? 0 : c == kRed ? 1 : 2;
}

inline void putU16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void putU32(Bytes& out, std::uint32_t value) {
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

inline void patchU16(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    bytes.at(offset) = static_cast<std::uint8_t>(value);
    bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

inline void patchU32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    patchU16(bytes, offset, value & 0xFFFF);
    patchU16(bytes, offset + 2, value >> 16);
}

inline Bytes truncated(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

}  // namespace vantrel::picture::testing
