#pragma once

// Small pictures for the scaler, encoder and canvas tests, made in code.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "picture/Colour.h"
#include "picture/Image.h"
#include "picture/Scale.h"

namespace vantrel::picture::testing {

inline Rgb rgbAt(const Image& image, int x, int y) {
    const std::uint8_t* p = image.pixel(x, y);
    return Rgb{p[2], p[1], p[0]};
}

inline void setRgb(Image& image, int x, int y, Rgb colour) {
    std::uint8_t* p = image.pixel(x, y);
    p[0] = colour.blue;
    p[1] = colour.green;
    p[2] = colour.red;
}

inline std::string describe(Rgb c) {
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ")";
}

// A picture in which every pixel differs from its neighbours and from its mirror images and
// every channel differs from the others, so swapped channels, flipped rows and shifted
// columns all show: red follows x, green follows y, blue mixes both.
inline Image patternImage(int width, int height, int seed = 0) {
    Image image = *Image::create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            setRgb(image, x, y,
                   Rgb{static_cast<std::uint8_t>(x * 7 + seed), static_cast<std::uint8_t>(y * 11 + 3 * seed),
                       static_cast<std::uint8_t>(x * 13 + y * 5 + 17 + seed)});
    return image;
}

inline Image solidImage(int width, int height, Rgb colour) {
    Image image = *Image::create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) setRgb(image, x, y, colour);
    return image;
}

// The pixels of `part` cut out of `image`.
inline Image cutOut(const Image& image, const Rect& part) {
    Image out =
        *Image::create(part.width, part.height, image.hasCoverage() ? Coverage::Present : Coverage::None);
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x) {
            setRgb(out, x, y, rgbAt(image, part.left + x, part.top + y));
            if (image.hasCoverage()) out.coverageRow(y)[x] = image.coverageRow(part.top + y)[part.left + x];
        }
    return out;
}

// Every pixel of `area` in `actual` equals the pixel of `expected` at the same place
// shifted by (dx, dy): actual(x, y) == expected(x - dx, y - dy).
inline ::testing::AssertionResult areaMatches(const Image& actual, const Rect& area, const Image& expected,
                                              int dx = 0, int dy = 0) {
    for (int y = area.top; y < area.top + area.height; ++y)
        for (int x = area.left; x < area.left + area.width; ++x)
            if (rgbAt(actual, x, y) != rgbAt(expected, x - dx, y - dy))
                return ::testing::AssertionFailure()
                       << "at (" << x << ", " << y << "): " << describe(rgbAt(actual, x, y)) << " instead of "
                       << describe(rgbAt(expected, x - dx, y - dy));
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult areaIs(const Image& actual, const Rect& area, Rgb colour) {
    for (int y = area.top; y < area.top + area.height; ++y)
        for (int x = area.left; x < area.left + area.width; ++x)
            if (rgbAt(actual, x, y) != colour)
                return ::testing::AssertionFailure()
                       << "at (" << x << ", " << y << "): " << describe(rgbAt(actual, x, y)) << " instead of "
                       << describe(colour);
    return ::testing::AssertionSuccess();
}

}  // namespace vantrel::picture::testing
