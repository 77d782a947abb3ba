#pragma once

#include <cstddef>

#include "picture/Bytes.h"
#include "picture/Formats.h"

namespace vantrel::picture {

// The format whose signature the first bytes carry (the table of Formats.cpp); Unknown for
// none; always Unknown for fewer than kMinimumPictureBytes.
PictureFormat sniffFormat(ByteView bytes);

}  // namespace vantrel::picture
