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
// none did), with palette index 0 transparent where the colour stays. When every frame
// covers the screen, the frame before a difference is left in place (disposal 1);
// otherwise only frames after one already left in place (disposal 0 or 1) become
// differences, and one disposed of otherwise only before a frame that covers the screen,
// so that whatever a later frame shows through stays as it was. Frames that share the
// global palette (globalColours) keep it; index 0 is free there. A frame with its own
// palette gets a table of just the colours that changed, unless those are all 256: then
// the rectangle is stored opaque with the frame's palette. Throws std::bad_alloc.
std::vector<Frame> differenceFrames(const ComposerState& state);

}  // namespace vantrel::gif
