#pragma once

#include "gif/ComposerState.h"
#include "gif/OutputSink.h"

namespace vantrel::gif {

// Lays the composer state out as one GIF89a stream: header, logical screen, global
// colour table (the first frame's), looping extension, frames, animation comment,
// trailer. Needs at least one frame. False when the sink fails; what was written
// before the failure stays written.
bool writeGifStream(const ComposerState& state, OutputSink& sink);

}  // namespace vantrel::gif
