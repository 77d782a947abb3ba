#pragma once

#include <optional>

#include "picture/Bytes.h"
#include "picture/Image.h"

namespace vantrel::picture {

// BMP: uncompressed only (BI_RGB, and BI_BITFIELDS with the standard masks); 1, 4 and 8 bits
// with a palette, 24 bits, 32 bits with the fourth byte ignored; bottom-up and top-down.
// No picture (std::nullopt) on any failure; never throws.
std::optional<Image> decodeBmp(ByteView bytes);

}  // namespace vantrel::picture
