#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gif/ComposerState.h"

// The compact output's last lossless step: small LZW codes for images of few colours.
namespace vantrel::gif {

// Orders the global colour table of `frames` (as differencing wrote them) so that the
// colours the later frames use come first, after index 0 (transparent in the differences,
// unused otherwise): those that more frames use before those that fewer use. An
// animation whose later frames change only a few colours, such as an avatar's artwork,
// then stores those frames with small indices. Frames with a table of their own keep it.
// Every frame then gets the smallest LZW code size that holds its indices. The pictures
// stay the same pixel for pixel.
void compactPalette(std::vector<Frame>& frames);

// The order compactPalette gives the global table of `differences` (frames as
// differencing wrote them), as the new place of every index, applied to `frames` that
// share that table (such as the frames the differences were taken from).
using PaletteOrder = std::array<std::uint8_t, 256>;
PaletteOrder paletteOrderFor(const std::vector<Frame>& differences);
void applyPaletteOrder(const PaletteOrder& order, std::vector<Frame>& frames);

}  // namespace vantrel::gif
