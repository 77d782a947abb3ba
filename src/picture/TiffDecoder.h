#pragma once

#include "picture/Bytes.h"
#include "picture/DecodeResult.h"

namespace vantrel::picture {

// TIFF (and BigTIFF) through libtiff, read from memory: the first page, in any layout its
// RGBA reader takes (strips or tiles; bilevel, grey, palette, RGB, CMYK, YCbCr, CIE Lab; 1 to
// 16 bits; uncompressed, PackBits, LZW, Deflate, JPEG and the others libtiff was built with),
// turned the right way up by its Orientation tag. Alpha becomes the coverage plane, dropped
// when every pixel is opaque. The size is checked against Image.h's limits on the header,
// before any allocation, and libtiff's own allocations are bounded. libtiff's warnings and
// errors are not printed; a failure gives the cause of the stage where it happened.
Decoded decodeTiff(ByteView bytes);

}  // namespace vantrel::picture
