#pragma once

#include <cstdint>
#include <vector>

#include "picture/Bytes.h"
#include "picture/DecodeResult.h"

namespace vantrel::picture {

// Icon and cursor files: one image of the directory with its AND mask as coverage (mask
// bit set = coverage 0; where the mask would invert the screen the picture is just
// transparent). A 32-bit image with a non-zero alpha byte uses its alpha instead.
// Entries stored as PNG are taken too, with their alpha. Which entry: the largest by
// its own header, then the deepest, the first of equals; entries outside the file or
// with an unreadable header are passed over. No picture when no entry is left (the cause
// of the last one passed over) or the chosen one fails (a mask cut short, say). Never throws.
Decoded decodeIcon(ByteView bytes);

// Every image of an icon file (resource type 1; a cursor file gives nothing), each decoded
// as decodeIcon decodes its choice, in the order of the directory. Entries that lie outside
// the file or do not decode are left out. Never throws but for want of memory.
std::vector<Image> decodeIconImages(ByteView bytes);

// What decoding the file takes at most beside its bytes, by what its headers state
// (DecodeCost.h); 0 when they cannot be read (it is refused before anything is allocated).
std::uint64_t iconDecodeCost(ByteView bytes, bool whole);

}  // namespace vantrel::picture
