#pragma once

#include <optional>

#include "picture/Bytes.h"
#include "picture/Image.h"

namespace vantrel::picture {

// PCX: 8-bit with the trailing 256-colour palette, and 1-bit monochrome.
// No picture (std::nullopt) on any failure; never throws.
std::optional<Image> decodePcx(ByteView bytes);

}  // namespace vantrel::picture
