#pragma once

#include <string_view>

#include "artwork/Raster.h"

namespace vantrel::artwork {

// A small bitmap font of capitals, digits and a few signs, 5 pixels high, for the lines of
// the preview card. Every glyph is drawn as filled squares through Raster::fill, so it
// follows the raster's scale like any other shape.
inline constexpr int kFontHeight = 5;

// Width of the text in font pixels, one pixel of space between glyphs.
int textWidth(std::string_view text);

// Draws text with its top-left corner at (left, top), each font pixel `pixel` drawing
// units square. Characters the font lacks are drawn as spaces.
void drawText(Raster& raster, double left, double top, double pixel, std::string_view text, Colour colour);

}  // namespace vantrel::artwork
