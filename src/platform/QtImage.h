#pragma once

#include <QColor>
#include <QImage>
#include <optional>

#include "picture/Colour.h"
#include "picture/Image.h"
#include "picture/Scale.h"

// The one place where the picture core's Image and Qt's QImage meet.
namespace vantrel::platform {

// The colour a stored colour value paints (the button-face marker included) as a QColor.
QColor toQColor(picture::ColourValue value);

// A copy of `image` as a QImage: RGB888 when it has no coverage, ARGB32 (not premultiplied)
// with the coverage as alpha when it has. A null QImage for an empty picture.
QImage toQImage(const picture::Image& image);
// Copies `part` of `image` into `target`, an RGB888 QImage of the same size made by
// toQImage(image) from an image without coverage; used to follow a changed area.
void copyIntoQImage(const picture::Image& image, const picture::Rect& part, QImage& target);

// A copy of a QImage as an Image: 24-bit, with coverage from the alpha channel when the
// QImage has one. Nothing for a null QImage or one beyond the picture limits.
std::optional<picture::Image> fromQImage(const QImage& image);

}  // namespace vantrel::platform
