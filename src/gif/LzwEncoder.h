#pragma once

#include <cstdint>
#include <span>

#include "gif/OutputSink.h"

namespace vantrel::gif {

// The image data of one image: the minimum code size byte (8), the LZW code stream of
// `indices` (already in the order they are stored: rows top-down, or interlaced) in
// sub-blocks of up to 255 bytes, and the block terminator. Codes start at 9 bits, grow
// to 12 and restart after a clear code when the dictionary is full. False when the sink
// fails.
bool writeImageData(std::span<const std::uint8_t> indices, OutputSink& sink);

}  // namespace vantrel::gif
