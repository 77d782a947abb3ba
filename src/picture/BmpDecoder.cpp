#include "picture/BmpDecoder.h"

namespace vantrel::picture {

std::optional<Image> decodeBmp(ByteView) {
    return std::nullopt;  // not written yet
}

}  // namespace vantrel::picture
