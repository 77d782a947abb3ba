#include "picture/Scale.h"

namespace vantrel::picture {

std::optional<Image> scaleImage(const Image&, int, int, ScaleFilter) {
    return std::nullopt;  // not written yet
}

}  // namespace vantrel::picture
