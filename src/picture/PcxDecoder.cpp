#include "picture/PcxDecoder.h"

namespace vantrel::picture {

std::optional<Image> decodePcx(ByteView) {
    return std::nullopt;  // not written yet
}

}  // namespace vantrel::picture
