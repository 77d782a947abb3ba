#pragma once

#include <optional>

#include "gif/PaletteImage.h"
#include "picture/Image.h"

namespace vantrel::gif {

// Popular colours: each channel cut to its top four bits; the 256 most frequent of these
// colours, in the order of the classic exchange sort, become the palette; any further
// colour takes its nearest palette entry (lowest index among equal distances).
std::optional<PaletteImage> convertPopular(const picture::Image& picture);

// Ordered dithering to the fixed 6 x 6 x 6 palette (levels 64, 96, ..., 224) with the
// 8 x 8 threshold matrix, its rows counted from the bottom row of the picture.
std::optional<PaletteImage> convertDithered(const picture::Image& picture);

// Parts of a picture with coverage below 255 are rendered over black before either
// conversion, as on a freshly made bitmap. Nothing when memory cannot be had.

}  // namespace vantrel::gif
