/*
 * Converts pictures between the picture core's Image and QImage, pixel by pixel, and stored colour
 * values to QColor. toQImage chooses the target format by whether the image has coverage, and
 * copyIntoQImage can afterwards refresh a rectangle of its result, but only in the RGB888 case.
 * fromQImage goes the other way and returns nothing when the picture cannot be taken over.
 */
#include "platform/QtImage.h"

#include <algorithm>
#include <cstring>

namespace vantrel::platform {

namespace {

// Image rows are B, G, R; QImage::Format_RGB888 rows are R, G, B.
void copyRowToRgb(const std::uint8_t* bgr, uchar* rgb, int width) {
    for (int x = 0; x < width; ++x) {
        rgb[x * 3 + 0] = bgr[x * 3 + 2];
        rgb[x * 3 + 1] = bgr[x * 3 + 1];
        rgb[x * 3 + 2] = bgr[x * 3 + 0];
    }
}

}  // namespace

QColor toQColor(picture::ColourValue value) {
    const picture::Rgb rgb = picture::paintedColour(value);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

QImage toQImage(const picture::Image& image) {
    if (image.empty()) return {};
    if (!image.hasCoverage()) {
        QImage result(image.width(), image.height(), QImage::Format_RGB888);
        // QImage comes out null when its pixel memory cannot be allocated, and then has no rows to
        // write to.
        if (result.isNull()) return {};
        for (int y = 0; y < image.height(); ++y)
            copyRowToRgb(image.row(y), result.scanLine(y), image.width());
        return result;
    }
    QImage result(image.width(), image.height(), QImage::Format_ARGB32);
    if (result.isNull()) return {};
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* source = image.row(y);
        const std::uint8_t* coverage = image.coverageRow(y);
        // A QRgb holds alpha, red, green and blue in one integer, which is how ARGB32 stores a
        // pixel, so whole values are written here and the machine's byte order does not matter.
        auto* target = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            target[x] = qRgba(source[x * 3 + 2], source[x * 3 + 1], source[x * 3], coverage[x]);
    }
    return result;
}

void copyIntoQImage(const picture::Image& image, const picture::Rect& part, QImage& target) {
    // A target of another format or size is left untouched. The format check matters for the copy
    // below, which counts three bytes per pixel; the ARGB32 result of an image with coverage has
    // four.
    if (target.format() != QImage::Format_RGB888 || target.width() != image.width() ||
        target.height() != image.height())
        return;
    const int left = std::max(part.left, 0);
    const int top = std::max(part.top, 0);
    // The right and bottom edges come from the unclipped origin, so clipping at the left does not
    // shift them: left -4 with width 10 gives columns 0 to 5, not 0 to 9.
    const int right = std::min(part.left + part.width, image.width());
    const int bottom = std::min(part.top + part.height, image.height());
    for (int y = top; y < bottom; ++y)
        copyRowToRgb(image.pixel(left, y), target.scanLine(y) + left * 3, right - left);
}

std::optional<picture::Image> fromQImage(const QImage& image) {
    // The limits are checked before the conversion below, so an oversized picture is turned away
    // without a converted copy being made.
    if (image.isNull() || !picture::withinLimits(image.width(), image.height())) return std::nullopt;
    const bool alpha = image.hasAlphaChannel();
    // Both formats can be read as QRgb, so one loop serves either, and a premultiplied source gets
    // its plain colour values back here.
    const QImage source = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    auto result = picture::Image::create(source.width(), source.height(),
                                         alpha ? picture::Coverage::Present : picture::Coverage::None);
    if (!result) return std::nullopt;
    for (int y = 0; y < source.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        std::uint8_t* target = result->row(y);
        for (int x = 0; x < source.width(); ++x) {
            target[x * 3 + 0] = static_cast<std::uint8_t>(qBlue(pixels[x]));
            target[x * 3 + 1] = static_cast<std::uint8_t>(qGreen(pixels[x]));
            target[x * 3 + 2] = static_cast<std::uint8_t>(qRed(pixels[x]));
        }
        if (alpha) {
            std::uint8_t* coverage = result->coverageRow(y);
            for (int x = 0; x < source.width(); ++x)
                coverage[x] = static_cast<std::uint8_t>(qAlpha(pixels[x]));
        }
    }
    return result;
}

}  // namespace vantrel::platform
