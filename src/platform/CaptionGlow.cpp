/*
 * Turns the alpha of an image of letters into a soft halo of one colour; the letters' own colours
 * play no part. The alpha is copied into a plane of integers, blurred in place by alternating row
 * and column passes, then scaled and written out as premultiplied pixels.
 */
#include "platform/CaptionGlow.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vantrel::platform {

namespace {

enum class Direction { AlongRows, AlongColumns };

// One pass of a box blur of `radius` over a plane of w x h values.
void boxBlurPass(std::vector<int>& plane, int w, int h, int radius, Direction direction) {
    const bool alongRows = direction == Direction::AlongRows;
    const int length = alongRows ? w : h;
    const int lines = alongRows ? h : w;
    const int step = alongRows ? 1 : w;
    const int window = 2 * radius + 1;
    // The copy keeps the unblurred values, which later sums still need after the plane is
    // overwritten.
    std::vector<int> line(static_cast<std::size_t>(length));
    for (int l = 0; l < lines; ++l) {
        const int start = alongRows ? l * w : l;
        for (int i = 0; i < length; ++i)
            line[static_cast<std::size_t>(i)] = plane[static_cast<std::size_t>(start + i * step)];
        // Values outside the line count as 0: the glow fades out at the image's edge.
        int sum = 0;
        for (int i = 0; i <= std::min(radius, length - 1); ++i) sum += line[static_cast<std::size_t>(i)];
        for (int i = 0; i < length; ++i) {
            plane[static_cast<std::size_t>(start + i * step)] = sum / window;
            const int enter = i + radius + 1;
            const int leave = i - radius;
            if (enter < length) sum += line[static_cast<std::size_t>(enter)];
            if (leave >= 0) sum -= line[static_cast<std::size_t>(leave)];
        }
    }
}

}  // namespace

QImage captionGlow(const QImage& letters, int radius, int strength, const QColor& colour) {
    const QImage source = letters.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = source.width();
    const int h = source.height();
    std::vector<int> alpha(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < w; ++x) alpha[static_cast<std::size_t>(y) * w + x] = qAlpha(row[x]);
    }
    // Repeated box blurs approximate a Gaussian. Each round takes a third of the radius, so 9
    // gives three rounds of 3, reaching 9 pixels; below 3 the minimum of 1 still blurs.
    const int pass = std::max(1, radius / 3);
    for (int i = 0; i < 3; ++i) {
        boxBlurPass(alpha, w, h, pass, Direction::AlongRows);
        boxBlurPass(alpha, w, h, pass, Direction::AlongColumns);
    }
    const double opacity = std::min(1.0, strength * kGlowStep);
    QImage glow(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(glow.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The cap keeps the amplified alpha within a byte.
            const int a = std::min(
                255, static_cast<int>(alpha[static_cast<std::size_t>(y) * w + x] * kGlowGain * opacity));
            row[x] = qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), a));
        }
    }
    return glow;
}

}  // namespace vantrel::platform
