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
// A frame's image data that was encoded ahead (Frame::encoded) with the same interlace
// flag is written as it stands.
bool writeGifStream(const ComposerState& state, OutputSink& sink, WorkerPool* pool = nullptr);

// The image data of `image` as writeGifStream writes it, into `sink`, with the encoder's
// buffers on the calling thread's stack (for worker threads). False when the sink fails.
bool encodeImageData(const PaletteImage& image, bool interlace, OutputSink& sink);

}  // namespace vantrel::gif
