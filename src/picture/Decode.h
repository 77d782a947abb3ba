#pragma once

#include <optional>

#include "picture/Bytes.h"
#include "picture/Image.h"

namespace vantrel::picture {

// Decodes the contents of a picture file of any format that sniffFormat() knows.
// "No picture" (std::nullopt), silently, for fewer than 6 bytes, an unknown signature,
// a picture beyond the limits of Image.h or any failure of the format's decoder. A picture
// given is never empty: every decoder makes it with Image::create.
std::optional<Image> decodePicture(ByteView bytes);

}  // namespace vantrel::picture
