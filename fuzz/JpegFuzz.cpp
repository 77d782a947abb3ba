// libFuzzer target: the decoder of JPEG files through libjpeg.
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "picture/JpegDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantrel::fuzz::checkPicture(vantrel::picture::decodeJpeg(vantrel::ByteView(data, size)));
    return 0;
}
