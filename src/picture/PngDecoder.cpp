#include "picture/PngDecoder.h"

namespace vantrel::picture {

std::optional<Image> decodePng(ByteView) {
    return std::nullopt;  // not written yet
}

}  // namespace vantrel::picture
