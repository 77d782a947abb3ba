#pragma once

#include <optional>

#include "picture/Bytes.h"
#include "picture/DecodeResult.h"
#include "picture/Image.h"
#include "picture/Reduce.h"

namespace vantrel::picture {

// Decodes the contents of a picture file of any format that sniffFormat() knows, or says
// why not: fewer than 6 bytes, an unknown signature, a picture beyond the limits of
// Image.h, or the format decoder's own cause. A picture given is never empty: every
// decoder makes it with Image::create.
Decoded decodePictureWithReason(ByteView bytes);

// decodePictureWithReason at the fraction `choose` gives (Reduce.h), asked once the upright
// picture's size is known: JPEG (libjpeg's DCT scaling), PNG and TIFF (their rows reduced
// as they are read) and still WebP pictures (libwebp's scaling) are decoded at it, in a
// fraction of the memory and time of a whole decoding; the other formats are decoded whole
// and `choose` is asked then, its answer left aside (scale 1).
DecodeResult<ScaledPicture> decodePictureScaled(ByteView bytes, const ScaleChoice& choose);

// How many of a picture file's first bytes a reader hands to refusalFromHead before it
// reads the rest: more than the headers of any format take before the pixels, in
// ordinary files.
inline constexpr std::size_t kPictureHeadBytes = 64 * 1024;

// Why a picture file that begins with `head` and goes on past it gives no picture, when
// the head alone decides it: no known signature, or headers its decoder refuses (a size
// beyond the limits of Image.h, a depth it does not read). Nothing when the rest of the
// file must be read to know (and always for icons, cursors, TIFF, HEIF and AVIF, whose
// sizes lie deeper). The cause is the one decodePictureWithReason gives for the whole file, so a
// reader may stop after the head: a BMP stating 16384 x 16384 pixels is refused after
// its first bytes, not after its 805 MB.
std::optional<DecodeCause> refusalFromHead(ByteView head);

// The same as "picture or no picture", for the window, which shows nothing and says
// nothing for a file that does not decode.
std::optional<Image> decodePicture(ByteView bytes);

}  // namespace vantrel::picture
