#pragma once

#include <cstdint>
#include <optional>

#include "picture/Bytes.h"
#include "picture/DecodeResult.h"
#include "picture/Reduce.h"

namespace vantrel::picture {

// WebP through libwebp: lossy, lossless and extended files; of an animated file, the first
// frame on its canvas (libwebpdemux); turned upright as its EXIF chunk's orientation asks
// (a damaged EXIF chunk leaves the picture as stored). Alpha becomes the coverage plane, dropped when every
// pixel is opaque. The canvas size the headers state is checked against Image.h's limits
// before anything is allocated. No picture, with the cause, when the headers or the data
// are damaged or cut short. Never throws.
Decoded decodeWebp(ByteView bytes);

// The same at the fraction `choose` gives for the upright picture's size (Reduce.h), by
// libwebp's own scaling as it decodes, for a still picture; an animation's first frame is
// decoded whole (scale 1), `choose` being asked all the same.
DecodeResult<ScaledPicture> decodeWebpScaled(ByteView bytes, const ScaleChoice& choose);

// What decodeWebp refuses a file that begins with `head` for, when its headers decide it:
// a canvas or picture size beyond the limits, headers that are damaged or name a feature
// libwebp does not read. Nothing when they lie whole in the head and pass, or run past it.
std::optional<DecodeCause> webpHeadRefusal(ByteView head);

// What decoding the file takes at most beside its bytes, by what its headers state
// (DecodeCost.h); 0 when they cannot be read (it is refused before anything is allocated).
std::uint64_t webpDecodeCost(ByteView bytes, bool whole);

}  // namespace vantrel::picture
