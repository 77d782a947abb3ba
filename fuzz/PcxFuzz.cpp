// libFuzzer target: the decoder of PCX files.
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "picture/PcxDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantrel::fuzz::checkPicture(vantrel::picture::decodePcx(vantrel::ByteView(data, size)));
    return 0;
}
