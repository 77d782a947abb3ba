// libFuzzer target: the HEIF and AVIF decoder through libheif (HEVC through libde265, AV1
// through dav1d or aom).
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "picture/HeifDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantrel::fuzz::checkPicture(vantrel::picture::decodeHeif(vantrel::ByteView(data, size)));
    return 0;
}
