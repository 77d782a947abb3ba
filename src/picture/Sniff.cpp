/*
 * Maps the format entry that formatOf finds to its enum value.
 */
#include "picture/Sniff.h"

namespace vantrel::picture {

PictureFormat sniffFormat(ByteView bytes) {
    const FormatInfo* format = formatOf(bytes);
    return format != nullptr ? format->format : PictureFormat::Unknown;
}

}  // namespace vantrel::picture
