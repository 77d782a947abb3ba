#pragma once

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

}  // namespace vantrel::picture
