#pragma once

#include <optional>

#include "picture/Image.h"

namespace vantrel::picture {

// A rectangle of whole pixels: columns left .. left + width - 1, rows top .. top + height - 1.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

enum class ScaleFilter {
    Halftone,    // each destination pixel is the area average of the source that falls on it
    KeepOrDrop,  // whole rows and columns kept or dropped (nearest source pixel)
};

// The pixels of `part` of `image` (and their coverage) as a picture of their own; nothing when
// the part is empty or not wholly inside the image, or memory fails.
std::optional<Image> cropImage(const Image& image, const Rect& part);

// The whole of `source` scaled to width x height, independently in the two directions.
// At natural size the pixels are copied unchanged. Nothing when the target size is outside
// the limits or the source is empty.
//
// Halftone: destination pixel i of an axis covers source positions [i * S / D, (i + 1) * S / D)
// (S source pixels, D destination pixels); each source pixel counts with the length it
// shares with that interval, so partly covered pixels count in part, when enlarging as
// much as when reducing. All sums are exact integers and every result is rounded once, so
// the same input gives the same bytes on every machine.
//
// Coverage: when the source has a coverage plane the result has one too. Halftone weights
// every colour by its coverage (colour = sum(w * c * colour) / sum(w * c), coverage =
// sum(w * c) / sum(w)), so fully transparent pixels, whatever colour they hold, do not
// bleed into the edge of what is visible. KeepOrDrop picks colour and coverage together.
std::optional<Image> scaleImage(const Image& source, int width, int height, ScaleFilter filter);

// Only `part` of the result that scaleImage(source, width, height, filter) would give,
// computed without the rest: the same bytes as cutting it out of the whole. The full size
// may be beyond the picture limits (a picture drawn hugely enlarged and clipped); `part`
// must lie inside width x height and within the limits, otherwise nothing.
std::optional<Image> scaleImagePart(const Image& source, int width, int height, const Rect& part,
                                    ScaleFilter filter);

}  // namespace vantrel::picture
