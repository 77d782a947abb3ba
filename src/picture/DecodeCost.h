#pragma once

#include <cstdint>

#include "picture/Bytes.h"

namespace vantrel::picture {

// What decoding the picture file `bytes` for an avatar (Picture::forDrawing) takes at most,
// in bytes, beside the file's own: from the size and the kind of picture its headers state
// (at most the limits of Image.h, beyond which nothing is allocated), by what each format's
// decoder holds at once (the figures of bench/memory.sh). `whole`: the picture is decoded at
// its own size (a small square of it is drawn), not reduced. A file whose headers cannot be
// read costs little: it is refused before its decoder allocates.
std::uint64_t decodeCost(ByteView bytes, bool whole);

}  // namespace vantrel::picture
