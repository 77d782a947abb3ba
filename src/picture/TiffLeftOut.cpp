#include "picture/TiffDecoder.h"

namespace vantrel::picture {

// A build without libtiff (the web's) reads no TIFF: the format is not in its table, so no
// picture sniffs as TIFF and this is never reached; what it would say is what a picture of
// no known format gets.
Decoded decodeTiff(ByteView) {
    return DecodeCause::UnknownSignature;
}

DecodeResult<ScaledPicture> decodeTiffScaled(ByteView, const ScaleChoice&) {
    return DecodeCause::UnknownSignature;
}

std::optional<std::pair<int, int>> tiffSize(ByteView) {
    return std::nullopt;
}

}  // namespace vantrel::picture
