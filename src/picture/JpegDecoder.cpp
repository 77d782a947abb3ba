#include "picture/JpegDecoder.h"

namespace vantrel::picture {

std::optional<Image> decodeJpeg(ByteView) {
    return std::nullopt;  // not written yet
}

}  // namespace vantrel::picture
