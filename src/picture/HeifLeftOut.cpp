#include "picture/HeifDecoder.h"

namespace vantrel::picture {

// A build without libheif (the web's) reads neither HEIF nor AVIF: the formats are not in its
// table, so no picture sniffs as either and this is never reached; what it would say is what
// a picture of no known format gets.
Decoded decodeHeif(ByteView) {
    return DecodeCause::UnknownSignature;
}

}  // namespace vantrel::picture
