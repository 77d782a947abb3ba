#include "picture/IconDecoder.h"

namespace vantrel::picture {

std::optional<Image> decodeIcon(ByteView) {
    return std::nullopt;  // not written yet
}

}  // namespace vantrel::picture
