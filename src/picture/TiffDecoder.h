#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "picture/Bytes.h"
#include "picture/DecodeResult.h"
#include "picture/Reduce.h"

namespace vantrel::picture {

// TIFF (and BigTIFF) through libtiff, read from memory: the first page, in any layout its
// RGBA reader takes (strips or tiles; bilevel, grey, palette, RGB, CMYK, YCbCr, CIE Lab; 1 to
// 16 bits; uncompressed, PackBits, LZW, Deflate, JPEG and the others libtiff was built with),
// turned the right way up by its Orientation tag. Alpha becomes the coverage plane, dropped
// when every pixel is opaque. The size is checked against Image.h's limits on the header,
// before any allocation, and libtiff's own allocations are bounded. libtiff's warnings and
// errors are not printed; a failure gives the cause of the stage where it happened.
Decoded decodeTiff(ByteView bytes);

// The same at the fraction `choose` gives for the upright picture's size (Reduce.h), read a
// band of rows at a time and reduced as it is read, in the memory of the reduced picture.
DecodeResult<ScaledPicture> decodeTiffScaled(ByteView bytes, const ScaleChoice& choose);

// The first page's stored width and height; nothing when the file does not open.
std::optional<std::pair<int, int>> tiffSize(ByteView bytes);

// What decoding the file takes at most beside its bytes, by what its headers state
// (DecodeCost.h); 0 when they cannot be read (it is refused before anything is allocated).
std::uint64_t tiffDecodeCost(ByteView bytes, bool whole);

}  // namespace vantrel::picture
