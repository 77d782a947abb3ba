#pragma once

#include <cstdint>
#include <optional>

#include "picture/Bytes.h"
#include "picture/DecodeResult.h"

namespace vantrel::picture {

// GIF through giflib: the first image at its own size, wherever it lies on the logical
// screen (inside, across its edge or outside it; the screen's size costs nothing).
// Transparency is not applied: the picture is opaque, with no coverage plane.
// No picture, with the cause, on any failure: a zero-sized image, no colour
// table, a minimum code size outside 1..8, a code past the dictionary, an index past the
// colour table, or data that ends before the last pixel (a cut file is no picture,
// never a partial one). A dictionary that fills to 4096 entries and goes on without a
// clear code is legal and decodes. Never throws.
Decoded decodeGif(ByteView bytes);

// What decodeGif refuses in a file that begins with `head` and goes on past it, when the
// headers up to the first image's code size lie in the head and decide it (a size beyond
// the limits, damaged blocks, no image); nothing when the rest must be read to know.
std::optional<DecodeCause> gifHeadRefusal(ByteView head);

// What decoding the file takes at most beside its bytes, by what its headers state
// (DecodeCost.h); 0 when they cannot be read (it is refused before anything is allocated).
std::uint64_t gifDecodeCost(ByteView bytes, bool whole);

}  // namespace vantrel::picture
