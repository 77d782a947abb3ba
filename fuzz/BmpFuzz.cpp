// libFuzzer target: the decoder of BMP files.
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "picture/BmpDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantrel::fuzz::checkPicture(vantrel::picture::decodeBmp(vantrel::ByteView(data, size)));
    return 0;
}
