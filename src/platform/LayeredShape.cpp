/*
 * Turns a colour key into a window shape. colourKeyOf converts the key to Qt's pixel order,
 * layeredShape renders the window into an image, and regionWithout collects the pixels that differ
 * from the key as bands of rectangles.
 */
#include "platform/LayeredShape.h"

#include <QWidget>
#include <utility>
#include <vector>

namespace vantrel::platform {

std::optional<QRgb> colourKeyOf(std::uint32_t key, std::uint32_t flags) {
    if (!(flags & kLayeredColourKey) || (key >> 24) != 0) return std::nullopt;
    // Red sits in the lowest byte of the key: 0x00FF8000 gives red 0, green 128, blue 255.
    return qRgb(static_cast<int>(key & 0xFF), static_cast<int>((key >> 8) & 0xFF),
                static_cast<int>((key >> 16) & 0xFF));
}

QRegion regionWithout(const QImage& image, QRgb key) {
    // Only the colour counts, not the byte above it.
    const QRgb colour = key & RGB_MASK;
    using Runs = std::vector<std::pair<int, int>>;  // [left, right)
    // With key K, a row K K A A K B gives the runs [2, 4) and [5, 6).
    const auto runsOf = [&](int y) {
        Runs runs;
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width();) {
            if ((row[x] & RGB_MASK) == colour) {
                ++x;
                continue;
            }
            const int left = x;
            while (x < image.width() && (row[x] & RGB_MASK) != colour) ++x;
            runs.emplace_back(left, x);
        }
        return runs;
    };
    std::vector<QRect> rects;
    Runs runs = image.height() > 0 ? runsOf(0) : Runs();
    for (int top = 0; top < image.height();) {
        // The first row that differs is the top of the next band.
        Runs next;
        int bottom = top + 1;
        while (bottom < image.height() && (next = runsOf(bottom)) == runs) ++bottom;
        for (const auto& [left, right] : runs) rects.emplace_back(left, top, right - left, bottom - top);
        runs = std::move(next);
        top = bottom;
    }
    QRegion region;
    // setRects takes the rectangles as they are, so they must come sorted by top, then left,
    // without overlap and with one height per band.
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

QRegion layeredShape(QWidget& window, QRgb key) {
    QImage shown(window.size(), QImage::Format_RGB32);
    // A new QImage is uninitialised; pixels that nothing paints count as black.
    shown.fill(Qt::black);
    window.render(&shown, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    QRegion shape = regionWithout(shown, key);
    if (shape.isEmpty()) shape = QRegion(0, 0, 1, 1);
    return shape;
}

}  // namespace vantrel::platform
