#include "picture/Sniff.h"

namespace vantrel::picture {

PictureFormat sniffFormat(ByteView bytes) {
    if (bytes.size() < kMinimumPictureBytes) return PictureFormat::Unknown;
    for (const FormatInfo& info : pictureFormats())
        if (info.matches(bytes)) return info.format;
    return PictureFormat::Unknown;
}

}  // namespace vantrel::picture
