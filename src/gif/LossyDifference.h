#pragma once

#include <optional>
#include <vector>

#include "gif/ComposerState.h"

// Differencing with lossy LZW (--optimize with --lossy and the high quality): each frame
// stores what differs from what the frame before it really shows, which lossy LZW made
// differ from its exact pixels. Were the differences taken between the exact frames, as
// without loss, a pixel left transparent would show the earlier frame's lossy colour
// while its loss was measured against the exact one, and the errors would add up from
// frame to frame.
namespace vantrel::gif {

// The frames of `state` differenced and encoded at output.lossy, one after the other,
// each against what the ones before it show when decoded: a pixel is stored when the
// colour shown there is further from its own than lossyBound, and the lossy encoder
// may leave any pixel transparent whose colour shown beneath is near enough. Every frame
// has its image data encoded (Frame::encoded) and its indices as they decode. Nothing when
// the frames are not all of one palette covering the screen (then differencing without
// loss is used, whose transparent pixels lossy LZW keeps exact). Frames must have the
// order of compactPalette's palette. Throws std::bad_alloc.
std::optional<std::vector<Frame>> lossyDifferenceFrames(const ComposerState& state);

// Without differencing: the frames of `state` encoded whole at output.lossy, one after the
// other, where a pixel whose colour stays from one frame to the next keeps the index it
// took in the frame before, so that what stands still stays still (each frame encoded alone
// would give it other near colours in every frame). Nothing when the frames
// are not all of one palette and one size. Every frame has its image data encoded and its
// indices as they decode. Throws std::bad_alloc.
std::optional<std::vector<Frame>> lossyStillFrames(const ComposerState& state);

}  // namespace vantrel::gif
