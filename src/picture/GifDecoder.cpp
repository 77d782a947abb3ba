#include "picture/GifDecoder.h"

namespace vantrel::picture {

std::optional<Image> decodeGif(ByteView) {
    return std::nullopt;  // not written yet
}

}  // namespace vantrel::picture
