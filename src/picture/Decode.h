#pragma once

#include <optional>

#include "picture/Bytes.h"
#include "picture/DecodeResult.h"
#include "picture/Image.h"

namespace vantrel::picture {

// Decodes the contents of a picture file of any format that sniffFormat() knows, or says
// why not: fewer than 6 bytes, an unknown signature, a picture beyond the limits of
// Image.h, or the format decoder's own cause. A picture given is never empty: every
// decoder makes it with Image::create.
Decoded decodePictureWithReason(ByteView bytes);

// The same as "picture or no picture", for the window, which shows nothing and says
// nothing for a file that does not decode.
std::optional<Image> decodePicture(ByteView bytes);

}  // namespace vantrel::picture
