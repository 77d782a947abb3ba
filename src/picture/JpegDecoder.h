#pragma once

#include <optional>

#include "picture/Bytes.h"
#include "picture/Image.h"

namespace vantrel::picture {

// JPEG through libjpeg: baseline and progressive, greyscale, YCbCr, RGB and (Adobe) CMYK.
// No picture (std::nullopt) on any failure; never throws.
std::optional<Image> decodeJpeg(ByteView bytes);

}  // namespace vantrel::picture
