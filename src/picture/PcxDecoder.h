#pragma once

#include <cstdint>
#include <optional>

#include "picture/Bytes.h"
#include "picture/DecodeResult.h"

namespace vantrel::picture {

// PCX, run-length encoded: 8 bits in one plane with the trailing 256-colour palette
// (marker 0x0C), 1 bit in one plane as black (0) and white (1), and 8 bits in three
// planes (red, green, blue lines) as true colour. The window xmin..xmax, ymin..ymax
// gives the size. No picture, with the cause, on any failure: other depths and planes, a
// window with max below min, bytes per line too few for the width, a run past the end of
// its line, a missing palette marker, lines cut short. Never throws.
Decoded decodePcx(ByteView bytes);

// What decodePcx refuses in a file that begins with `head` and goes on past it, when the
// header alone decides it; nothing when the rest of the file must be read to know.
std::optional<DecodeCause> pcxHeadRefusal(ByteView head);

// What decoding the file takes at most beside its bytes, by what its headers state
// (DecodeCost.h); 0 when they cannot be read (it is refused before anything is allocated).
std::uint64_t pcxDecodeCost(ByteView bytes, bool whole);

}  // namespace vantrel::picture
