#pragma once

#include <cstdint>
#include <optional>

#include "picture/Bytes.h"
#include "picture/DecodeResult.h"
#include "picture/Reduce.h"

namespace vantrel::picture {

// PNG through libpng, every colour type and depth, interlaced or not, 16 bits scaled to 8.
// Alpha (and tRNS transparency) becomes the coverage plane, dropped when every pixel is
// opaque. Gamma and colour profiles are not applied. No picture, with the cause, on any
// failure: a CRC error in a critical chunk, a file cut before the last row, a chunk before
// the image data that runs past the end of the file, a palette index past the palette, a
// size beyond Image.h's limits (both refused before allocating). Never throws.
Decoded decodePng(ByteView bytes);

// The same at the fraction `choose` gives for the picture's size (Reduce.h), in the memory
// of the reduced picture: its rows are reduced as they are read.
DecodeResult<ScaledPicture> decodePngScaled(ByteView bytes, const ScaleChoice& choose);

// What decodePng refuses in a file that begins with `head` and goes on past it, when the
// head decides it: a stated size beyond the limits, once every chunk before the image
// data lies inside the head; nothing when the rest of the file must be read to know.
std::optional<DecodeCause> pngHeadRefusal(ByteView head);

// What decoding the file takes at most beside its bytes, by what its headers state
// (DecodeCost.h); 0 when they cannot be read (it is refused before anything is allocated).
std::uint64_t pngDecodeCost(ByteView bytes, bool whole);

}  // namespace vantrel::picture
