#pragma once

#include "picture/Bytes.h"
#include "picture/DecodeResult.h"

namespace vantrel::picture {

// WebP through libwebp: lossy, lossless and extended files; of an animated file, the first
// frame on its canvas (libwebpdemux); turned upright as its EXIF chunk's orientation asks
// (a damaged EXIF chunk leaves the picture as stored). Alpha becomes the coverage plane, dropped when every
// pixel is opaque. The canvas size the headers state is checked against Image.h's limits
// before anything is allocated. No picture, with the cause, when the headers or the data
// are damaged or cut short. Never throws.
Decoded decodeWebp(ByteView bytes);

}  // namespace vantrel::picture
