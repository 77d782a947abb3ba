#pragma once

#include <optional>

#include "picture/Image.h"

namespace vantrel::picture {

enum class ScaleFilter {
    Halftone,    // each destination pixel is the area average of the source that falls on it
    KeepOrDrop,  // whole rows and columns kept or dropped (nearest source pixel)
};

// The whole of `source` scaled to width x height, independently in the two directions.
// At natural size the pixels are copied unchanged. The coverage plane, when present, is
// scaled with the same filter. Nothing when the target size is outside the limits.
std::optional<Image> scaleImage(const Image& source, int width, int height, ScaleFilter filter);

}  // namespace vantrel::picture
