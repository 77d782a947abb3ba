#pragma once

#include <optional>

#include "picture/Bytes.h"
#include "picture/Image.h"

namespace vantrel::picture {

// Icon and cursor files: one image of the directory with its AND mask as coverage
// (entries stored as PNG are taken too). Which entry: the largest, then the deepest.
// No picture (std::nullopt) on any failure; never throws.
std::optional<Image> decodeIcon(ByteView bytes);

}  // namespace vantrel::picture
