#pragma once

#include <cstdint>
#include <optional>

#include "picture/Bytes.h"
#include "picture/DecodeResult.h"
#include "picture/ExifOrientation.h"
#include "picture/Image.h"
#include "picture/Reduce.h"

namespace vantrel::picture {

// What libjpeg may allocate for its own buffers (the picture itself is ours): the
// coefficient buffer that a progressive picture within the limits of Image.h needs at its
// largest (four components at full resolution, two bytes a sample, each side rounded up to
// whole blocks of 32 pixels), and room for the rest (sample rows, tables, the markers it
// keeps). A file that needs more is refused as needing more memory than this.
inline constexpr std::int64_t kLargestJpegCoefficientBytes =
    4 * 2 * (kMaxPixels + 32 * (kMaxSide + kMaxPixels / kMaxSide) + 32 * 32);
inline constexpr long kMaxJpegDecoderMemory = 576L << 20;
static_assert(kMaxJpegDecoderMemory >= kLargestJpegCoefficientBytes + (32L << 20));

// JPEG through libjpeg: baseline and progressive; greyscale, YCbCr, RGB, CMYK and YCCK
// (inverted, as Adobe writes it, when the file has an Adobe marker). Opaque. Upright: turned
// as the orientation of the file's first EXIF block asks (a damaged block, or none, leaves
// the picture as stored; it never refuses the picture).
// No picture, with the cause, on any failure: a file cut short (no partial picture),
// more than 100 scans, a picture beyond the limits of Image.h (refused before libjpeg
// allocates for it). Never throws.
Decoded decodeJpeg(ByteView bytes);

// What decodeJpeg (and decodeJpegReduced) refuse in a file that begins with `head` and
// goes on past it, when the markers up to the first scan lie whole in the head and state a
// size beyond the limits; nothing otherwise.
std::optional<DecodeCause> jpegHeadRefusal(ByteView head);

// What a JPEG's headers say of the memory its decoding takes: the stored size, and the
// coefficient buffer that libjpeg keeps whole for a file of several scans (progressive).
struct JpegFacts {
    int width = 0;
    int height = 0;
    std::int64_t coefficientBytes = 0;
};
// Nothing when the headers up to the first scan cannot be read.
std::optional<JpegFacts> jpegFacts(ByteView bytes);

// A JPEG decoded at a fraction of its size.
struct ReducedJpeg {
    Image image;    // the upright picture at 1/scale, each side rounded up
    int scale = 1;  // 1, 2, 4 or 8
    int width = 0;  // the upright picture's own size (the stored sides swapped for a quarter turn)
    int height = 0;
    ExifOrientation exif;  // what the EXIF block asked for, and why it was refused if it was
};

// The same decoding at the smallest of 1/1, 1/2, 1/4 and 1/8 of the picture's size whose
// shorter side keeps at least `shortSide` pixels (libjpeg's DCT scaling: every coefficient
// is read, so a damaged file fails as it would at full size, but a large picture costs a
// fraction of the time and memory). The limits apply to the picture's own size. The shorter
// side is the same before and after a quarter turn, so the scale does not depend on the
// orientation.
DecodeResult<ReducedJpeg> decodeJpegReduced(ByteView bytes, int shortSide);

// The same decoding at the scale `choose` gives for the upright picture's own size, once
// the headers are read: 1, 2, 4 or 8 (another number refuses the file as damaged).
DecodeResult<ReducedJpeg> decodeJpegScaled(ByteView bytes, const ScaleChoice& choose);
// The same as every format's scaled decoding gives it (Reduce.h).
DecodeResult<ScaledPicture> decodeJpegScaledPicture(ByteView bytes, const ScaleChoice& choose);

// What decoding the file takes at most beside its bytes, by what its headers state
// (DecodeCost.h); 0 when they cannot be read (it is refused before anything is allocated).
std::uint64_t jpegDecodeCost(ByteView bytes, bool whole);

}  // namespace vantrel::picture
