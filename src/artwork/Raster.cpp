/*
 * Draws shapes into a grid of float colours and converts that grid to 8-bit bytes. A shape gives
 * the distance to its edge and a paint gives the colour at a point; fill() asks both for pixels
 * near or inside the shape and composes the result over what is already there, so later fills lie
 * on top. set(), blend() and blended() work on single pixels and ignore the scale. toImage() and
 * rgba8() read the finished grid through the same rounding.
 */
#include "artwork/Raster.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vantrel::artwork {

namespace {

// Samples per pixel along each axis.
constexpr int kSubsamples = 4;

// Source-over for straight colours: channels are weighted by alpha, then divided by the resulting
// alpha. White at alpha 0.5 over opaque black gives outAlpha 1 and channels of 0.5; over a fully
// transparent target it stays white at alpha 0.5.
Colour over(const Colour& source, float coverage, const Colour& target) {
    const float a = source.alpha * coverage;
    if (a <= 0) return target;
    const float outAlpha = a + target.alpha * (1 - a);
    if (outAlpha <= 0) return Colour{0, 0, 0, 0};
    const float keep = target.alpha * (1 - a);
    return Colour{(source.red * a + target.red * keep) / outAlpha,
                  (source.green * a + target.green * keep) / outAlpha,
                  (source.blue * a + target.blue * keep) / outAlpha, outAlpha};
}

// 8-bit value of a channel from 0 to 1, rounded to nearest and clamped.
std::uint8_t toByte(float channel) {
    const float clamped = std::clamp(channel, 0.0f, 1.0f);
    return static_cast<std::uint8_t>(std::lround(clamped * 255.0f));
}

}  // namespace

// t is not clamped here, so values outside 0 to 1 extrapolate; the gradients clamp it before
// calling.
Colour mix(const Colour& a, const Colour& b, double t) {
    const float u = static_cast<float>(t);
    return Colour{a.red + (b.red - a.red) * u, a.green + (b.green - a.green) * u,
                  a.blue + (b.blue - a.blue) * u, a.alpha + (b.alpha - a.alpha) * u};
}

// The width is widened before multiplying, so the pixel count is not computed in int.
Raster::Raster(int width, int height, Colour background)
    : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * height, background) {}

// Affects later fills; pixels already drawn keep their colours.
void Raster::setScale(double unitsPerPixelX, double unitsPerPixelY) {
    m_scaleX = unitsPerPixelX;
    m_scaleY = unitsPerPixelY;
}

void Raster::fill(const Shape& shape, Colour colour) {
    fill(shape, [colour](Point) { return colour; });
}

void Raster::fill(const Shape& shape, const Paint& paint) {
    // Half the diagonal of one pixel in drawing units: a centre farther than this from
    // the edge means the whole pixel is on one side of it.
    const double pixelRadius = 0.5 * std::hypot(m_scaleX, m_scaleY);
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const Point centre{(x + 0.5) * m_scaleX, (y + 0.5) * m_scaleY};
            const double distance = shape(centre);
            // With the default scale pixelRadius is about 0.707. A distance that is too small
            // merely costs supersampling, while one that is too large would drop or flatten edge
            // pixels.
            if (distance > pixelRadius) continue;
            Colour& target = m_pixels[index(x, y)];
            if (distance < -pixelRadius) {
                target = over(paint(centre), 1, target);
                continue;
            }
            int inside = 0;
            Colour sum{0, 0, 0, 0};
            for (int sy = 0; sy < kSubsamples; ++sy) {
                for (int sx = 0; sx < kSubsamples; ++sx) {
                    // Samples sit at the centres of the 4 x 4 cells: 0.125, 0.375, 0.625 and 0.875
                    // of the pixel.
                    const Point p{(x + (sx + 0.5) / kSubsamples) * m_scaleX,
                                  (y + (sy + 0.5) / kSubsamples) * m_scaleY};
                    if (shape(p) >= 0) continue;
                    const Colour c = paint(p);
                    // Sum premultiplied, so a half-transparent paint averages correctly.
                    sum.red += c.red * c.alpha;
                    sum.green += c.green * c.alpha;
                    sum.blue += c.blue * c.alpha;
                    sum.alpha += c.alpha;
                    ++inside;
                }
            }
            // Skipping a zero alpha sum also keeps the divisions below from dividing by zero.
            if (inside == 0 || sum.alpha <= 0) continue;
            const Colour average{sum.red / sum.alpha, sum.green / sum.alpha, sum.blue / sum.alpha,
                                 sum.alpha / static_cast<float>(inside)};
            // The average covers inside samples alone, and coverage accounts for the rest: 8 of 16
            // samples with paint of alpha 0.5 compose at 0.5 * 0.5 = 0.25.
            target = over(average, static_cast<float>(inside) / (kSubsamples * kSubsamples), target);
        }
    }
}

void Raster::set(int x, int y, Colour colour) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    m_pixels[index(x, y)] = colour;
}

void Raster::blend(int x, int y, Colour colour) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    Colour& target = m_pixels[index(x, y)];
    target = over(colour, 1, target);
}

// The caller keeps x and y inside the raster, since the pixel is indexed directly.
Colour Raster::blended(int x, int y, Colour colour) const {
    return over(colour, 1, m_pixels[index(x, y)]);
}

void Raster::toBgr(const Colour& colour, std::uint8_t* bgr) {
    bgr[0] = toByte(colour.blue);
    bgr[1] = toByte(colour.green);
    bgr[2] = toByte(colour.red);
}

picture::Image Raster::toImage() const {
    auto image = picture::Image::create(m_width, m_height);
    if (!image) return {};
    std::uint8_t* at = image->data();
    for (const Colour& c : m_pixels) {
        toBgr(c, at);
        at += 3;
    }
    return std::move(*image);
}

std::vector<std::uint8_t> Raster::rgba8() const {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(m_pixels.size() * 4);
    for (const Colour& c : m_pixels) {
        bytes.push_back(toByte(c.red));
        bytes.push_back(toByte(c.green));
        bytes.push_back(toByte(c.blue));
        bytes.push_back(toByte(c.alpha));
    }
    return bytes;
}

}  // namespace vantrel::artwork
