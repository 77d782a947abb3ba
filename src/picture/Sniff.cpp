#include "picture/Sniff.h"

namespace vantrel::picture {

PictureFormat sniffFormat(ByteView) {
    return PictureFormat::Unknown;  // not written yet
}

}  // namespace vantrel::picture
