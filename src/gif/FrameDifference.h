#pragma once

#include <vector>

#include "gif/ComposerState.h"

// Frame differencing (--optimize): a frame stores only what changed since the frame shown
// before it. The decoded animation stays the same pixel for pixel and delay for delay.
namespace vantrel::gif {

// The frames of `state` as they are written with differencing. A frame is stored as its
// difference when it and the frame before it both cover the logical screen from (0, 0),
// opaque: then what shows before it is exactly the frame before. The difference is the
// smallest rectangle round the pixels whose colour changed (one transparent pixel when
// none did), with palette index 0 transparent where the colour stays, and the frame
// before it is left in place (disposal 1). Frames that share the global palette
// (globalColours) keep it; index 0 is free there. A frame with its own palette gets a
// table of just the colours that changed, unless those are all 256: then the rectangle
// is stored opaque with the frame's palette. Every other frame is kept as it is, as is a
// frame disposed of otherwise than by leaving it (disposal 2 or 3) before a frame that
// would show the canvas it leaves.
// Throws std::bad_alloc.
std::vector<Frame> differenceFrames(const ComposerState& state);

}  // namespace vantrel::gif
