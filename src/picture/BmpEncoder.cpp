#include "picture/BmpEncoder.h"

namespace vantrel::picture {

Bytes encodeBmp24(const Image&) {
    return {};  // not written yet
}

}  // namespace vantrel::picture
