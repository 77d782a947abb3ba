#pragma once

#include <optional>

#include "picture/Bytes.h"
#include "picture/Image.h"

namespace vantrel::picture {

// GIF through giflib: the first image, as laid on its logical screen; transparency is
// not applied (the picture is opaque).
// No picture (std::nullopt) on any failure; never throws.
std::optional<Image> decodeGif(ByteView bytes);

}  // namespace vantrel::picture
