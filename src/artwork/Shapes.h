#pragma once

#include <algorithm>
#include <cmath>

#include "artwork/Raster.h"

// Signed-distance shapes and gradients for Raster::fill. Distances are in drawing units and
// negative inside; the combinations keep them lower bounds of the true distance, which is
// all the rasteriser needs.
namespace vantrel::artwork::shapes {

inline Shape circle(Point centre, double radius) {
    return [=](Point p) { return std::hypot(p.x - centre.x, p.y - centre.y) - radius; };
}

// An axis-aligned ellipse; the distance is approximate but never too large.
inline Shape ellipse(Point centre, double radiusX, double radiusY) {
    const double least = std::min(radiusX, radiusY);
    return [=](Point p) {
        const double u = (p.x - centre.x) / radiusX;
        const double v = (p.y - centre.y) / radiusY;
        return (std::hypot(u, v) - 1) * least;
    };
}

// The rectangle from (left, top) to (right, bottom) with corners rounded by radius.
inline Shape roundedRect(double left, double top, double right, double bottom, double radius) {
    const Point centre{(left + right) / 2, (top + bottom) / 2};
    const double halfWidth = (right - left) / 2 - radius;
    const double halfHeight = (bottom - top) / 2 - radius;
    return [=](Point p) {
        const double qx = std::abs(p.x - centre.x) - halfWidth;
        const double qy = std::abs(p.y - centre.y) - halfHeight;
        const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
        return outside + std::min(std::max(qx, qy), 0.0) - radius;
    };
}

inline Shape rect(double left, double top, double right, double bottom) {
    return roundedRect(left, top, right, bottom, 0);
}

// A line from a to b with round ends, halfWidth on each side.
inline Shape capsule(Point a, Point b, double halfWidth) {
    return [=](Point p) {
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double length2 = dx * dx + dy * dy;
        double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)) - halfWidth;
    };
}

// The band between radius - halfWidth and radius + halfWidth round centre.
inline Shape annulus(Point centre, double radius, double halfWidth) {
    return [=](Point p) { return std::abs(std::hypot(p.x - centre.x, p.y - centre.y) - radius) - halfWidth; };
}

// A four-pointed sparkle: two thin diamonds crossed, reach from centre to each tip.
inline Shape sparkle(Point centre, double reach) {
    const double waist = reach * 0.28;
    return [=](Point p) {
        const double x = std::abs(p.x - centre.x);
        const double y = std::abs(p.y - centre.y);
        // Each arm is the triangle below the line from (waist, 0) to (0, reach), and its mirror.
        const double length = std::hypot(reach, waist);
        const double armA = (x * reach + y * waist - waist * reach) / length;
        const double armB = (y * reach + x * waist - waist * reach) / length;
        return std::min(armA, armB);
    };
}

inline Shape unite(Shape a, Shape b) {
    return [=](Point p) { return std::min(a(p), b(p)); };
}

inline Shape intersect(Shape a, Shape b) {
    return [=](Point p) { return std::max(a(p), b(p)); };
}

inline Shape subtract(Shape a, Shape b) {
    return [=](Point p) { return std::max(a(p), -b(p)); };
}

// A shape grown (positive) or shrunk (negative) by amount.
inline Shape grow(Shape a, double amount) {
    return [=](Point p) { return a(p) - amount; };
}

// Colour along the line from `from` to `to`: `first` at and before from, `last` at and after to.
inline Paint linear(Point from, Point to, Colour first, Colour last) {
    return [=](Point p) {
        const double dx = to.x - from.x;
        const double dy = to.y - from.y;
        const double t = ((p.x - from.x) * dx + (p.y - from.y) * dy) / (dx * dx + dy * dy);
        return mix(first, last, std::clamp(t, 0.0, 1.0));
    };
}

// Like linear, through three colours evenly spaced; the middle one keeps a blend of two
// far-apart hues from going grey.
inline Paint linear(Point from, Point to, Colour first, Colour middle, Colour last) {
    return [=](Point p) {
        const double dx = to.x - from.x;
        const double dy = to.y - from.y;
        const double t =
            std::clamp(((p.x - from.x) * dx + (p.y - from.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return t < 0.5 ? mix(first, middle, t * 2) : mix(middle, last, t * 2 - 1);
    };
}

inline Paint solid(Colour colour) {
    return [=](Point) { return colour; };
}

}  // namespace vantrel::artwork::shapes
