#pragma once

#include "gif/ComposerState.h"
#include "gif/OutputSink.h"

namespace vantrel::gif {

class WorkerPool;

// Lays the composer state out as one GIF89a stream: header, logical screen, global
// colour table (the first frame's), looping extension, frames, animation comment,
// trailer. Needs at least one frame. False when the sink fails; what was written
// before the failure stays written.
//
// With a pool, the LZW data of the images of an animation are encoded several at a
// time on its workers, each into memory, and written in order as they are done: the
// same bytes as one at a time. A single image is encoded straight into the sink.
bool writeGifStream(const ComposerState& state, OutputSink& sink, WorkerPool* pool = nullptr);

}  // namespace vantrel::gif
