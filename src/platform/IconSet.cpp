/*
 * Hands the icon file's bytes to the picture decoder and returns its list unchanged.
 */
#include "platform/IconSet.h"

#include "picture/IconDecoder.h"

namespace vantrel::platform {

std::vector<picture::Image> decodeIconImages(ByteView iconFile) {
    return picture::decodeIconImages(iconFile);
}

}  // namespace vantrel::platform
