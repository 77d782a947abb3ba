#pragma once

#include <span>
#include <vector>

#include "gif/ComposerState.h"
#include "io/Error.h"
#include "picture/PixelView.h"
#include "picture/Scale.h"

// The high-quality conversion: one palette for a whole animation, from libimagequant (the
// quantizer of pngquant and gifski), instead of each frame's own popular colours.
namespace vantrel::gif {

// The pixels a frame keeps until the animation's palette is made: red, green, blue,
// alpha (always 255), rows top-down, as rendered (parts with coverage below 255 over
// black, like the classic conversion). Throws std::bad_alloc.
Bytes truecolourPixels(const picture::PixelView& pixels);

// Level of libimagequant's error diffusion for a frame with Dithering: moderate, so that
// flat areas stay flat and the dither pattern does not crawl.
inline constexpr float kDitheringLevel = 0.6f;

// Gives each of `frames` (each with its truecolour pixels and the size in its image) a
// palette image with one shared palette: at most `colours` (2 to 255) colours at indices
// 1..255, index 0 unused (black); when the kept areas hold more than `colours` colours, those
// and two more. An animation of at most `colours` colours keeps them all, without the
// quantizer. Otherwise pixels inside `keptAreas` come out in their exact colours when those
// areas hold at most OutputOptions::kMaxKeptColours colours in all; a pixel whose colour
// is the same as in the same place of the frame before takes that frame's index, so what
// stands still stays still under dithering. Throws std::bad_alloc; nothing when it was
// done, else why the quantizer failed (ImageQuantMissing, ImageQuantFailed).
io::Failure quantizeAnimation(std::span<Frame> frames, const std::vector<picture::Rect>& keptAreas,
                              int colours = OutputOptions::kMaxColours);

}  // namespace vantrel::gif
