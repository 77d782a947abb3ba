#pragma once

#include <cstdint>
#include <optional>

#include "picture/Bytes.h"
#include "picture/DecodeResult.h"

namespace vantrel::picture {

// BMP: uncompressed only (BI_RGB, and BI_BITFIELDS with the standard masks at 32 bits);
// 1, 4 and 8 bits with a palette, 24 bits, 32 bits with the fourth byte ignored;
// bottom-up and top-down; info headers of 12, 40, 52, 56, 108 and 124 bytes. Opaque.
// No picture, with the cause, on any failure: another depth or compression, a colour
// table longer than the depth allows, a pixel naming a colour past the table, pixels
// that end before the last row (no partial picture), a size beyond Image.h's limits.
// Never throws.
Decoded decodeBmp(ByteView bytes);

// What decodeBmp refuses in a file that begins with `head` and goes on past it, when the
// headers alone decide it (a depth or compression it does not read, a size beyond the
// limits); nothing when the rest of the file must be read to know.
std::optional<DecodeCause> bmpHeadRefusal(ByteView head);

// What decoding the file takes at most beside its bytes, by what its headers state
// (DecodeCost.h); 0 when they cannot be read (it is refused before anything is allocated).
std::uint64_t bmpDecodeCost(ByteView bytes, bool whole);

}  // namespace vantrel::picture
