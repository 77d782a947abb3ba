#pragma once

#include <optional>

#include "picture/Bytes.h"
#include "picture/PixelView.h"

namespace vantrel::picture {

// The pixels of an uncompressed 24-bit BMP file, read where they lie in `bytes`, without
// a copy. A view exactly when decodeBmp() would decode `bytes` to a picture and the file
// holds 24 bits per pixel; the view then shows the very pixels decodeBmp() would give.
// Nothing for every other file (other depths, compressions, anything decodeBmp()
// refuses), which goes through decodeBmp() instead. The view points into `bytes`.
std::optional<PixelView> viewBmp24(ByteView bytes);

}  // namespace vantrel::picture
