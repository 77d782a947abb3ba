#pragma once

#include <cstddef>

#include "picture/Bytes.h"
#include "picture/Formats.h"

namespace vantrel::picture {

// Shorter files are never pictures, whatever their first bytes.
inline constexpr std::size_t kMinimumPictureBytes = 6;

// The format whose signature the first bytes carry (the table of Formats.cpp); Unknown for
// none; always Unknown for fewer than kMinimumPictureBytes.
PictureFormat sniffFormat(ByteView bytes);

}  // namespace vantrel::picture
