#pragma once

#include <optional>

#include "picture/Bytes.h"
#include "picture/Image.h"

namespace vantrel::picture {

// PNG through libpng; its alpha channel becomes the coverage plane.
// No picture (std::nullopt) on any failure; never throws.
std::optional<Image> decodePng(ByteView bytes);

}  // namespace vantrel::picture
