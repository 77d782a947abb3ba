#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "picture/Image.h"

namespace vantrel::artwork {

// A colour with straight (not premultiplied) channels from 0 to 1 in sRGB, as the
// pictures store them; alpha 1 is opaque.
struct Colour {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 1;
};

// 0xRRGGBB as written in the palettes, opaque.
constexpr Colour hex(std::uint32_t rgb, float alpha = 1) {
    return Colour{static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                  static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
                  alpha};
}

// Linear interpolation of every channel, alpha included; t = 0 gives a, t = 1 gives b.
Colour mix(const Colour& a, const Colour& b, double t);

// A point in drawing units (pixels of the picture, unless the raster has a scale).
struct Point {
    double x = 0;
    double y = 0;
};

// A shape: the signed distance from a point to its edge, negative inside. The distance
// must never be overestimated, so a pixel farther than its own radius from the edge can
// be painted without supersampling.
using Shape = std::function<double(Point)>;
// The colour that a filled shape has at a point.
using Paint = std::function<Colour(Point)>;

// A picture being drawn: width x height pixels, each a Colour, rows top-down.
//
// Shapes are filled with 4 x 4 supersampling. A scale maps pixels to drawing units, so a
// picture that is shown squeezed can be designed in the units of the screen it ends up on.
class Raster {
public:
    Raster(int width, int height, Colour background);

    int width() const { return m_width; }
    int height() const { return m_height; }

    // Drawing units per pixel along x and y; 1 by default.
    void setScale(double unitsPerPixelX, double unitsPerPixelY);

    void fill(const Shape& shape, const Paint& paint);
    void fill(const Shape& shape, Colour colour);

    // Direct pixel access for pixel art; coordinates outside the raster are ignored on set.
    Colour at(int x, int y) const { return m_pixels[index(x, y)]; }
    void set(int x, int y, Colour colour);
    // Composes colour over the pixel with the colour's alpha.
    void blend(int x, int y, Colour colour);
    // What blend(x, y, colour) would make the pixel, the raster left as it is.
    Colour blended(int x, int y, Colour colour) const;

    // 8-bit channels, rounded: R, G, B, A per pixel.
    std::vector<std::uint8_t> rgba8() const;
    // The colour as a picture for the program's encoders (alpha ignored, channels rounded);
    // an empty picture when the raster is outside the limits of picture::Image.
    picture::Image toImage() const;
    // A colour as toImage writes it: B, G, R.
    static void toBgr(const Colour& colour, std::uint8_t* bgr);

private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x);
    }

    int m_width;
    int m_height;
    double m_scaleX = 1;
    double m_scaleY = 1;
    std::vector<Colour> m_pixels;
};

}  // namespace vantrel::artwork
