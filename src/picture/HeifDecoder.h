#pragma once

#include <cstdint>

#include "picture/Bytes.h"
#include "picture/DecodeResult.h"

namespace vantrel::picture {

// HEIF (HEIC, HEVC-coded) and AVIF (AV1-coded) through libheif: the primary image, with the
// container's rotation, mirroring and crop applied (the file's EXIF orientation is not
// applied on top: writers mirror it in those boxes). High bit depths are reduced to 8
// bits. Alpha becomes the coverage plane, dropped when every pixel is opaque. libheif's
// own size limit is Image.h's side limit, and the primary image's size is checked against
// Image.h's limits before it is decoded. No picture, with the cause, when the boxes or the
// coded data are damaged or cut short. Never throws.
Decoded decodeHeif(ByteView bytes);

// What decoding the file takes at most beside its bytes, by what its headers state
// (DecodeCost.h); 0 when they cannot be read (it is refused before anything is allocated).
std::uint64_t heifDecodeCost(ByteView bytes, bool whole);

}  // namespace vantrel::picture
