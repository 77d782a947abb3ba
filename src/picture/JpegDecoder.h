#pragma once

#include <optional>

#include "picture/Bytes.h"
#include "picture/Image.h"

namespace vantrel::picture {

// JPEG through libjpeg: baseline and progressive; greyscale, YCbCr, RGB, CMYK and YCCK
// (inverted, as Adobe writes it, when the file has an Adobe marker). Opaque.
// No picture (std::nullopt) on any failure: a file cut short (no partial picture),
// more than 100 scans, a picture beyond the limits of Image.h (refused before libjpeg
// allocates for it). Never throws.
std::optional<Image> decodeJpeg(ByteView bytes);

}  // namespace vantrel::picture
