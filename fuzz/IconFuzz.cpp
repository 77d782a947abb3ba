// libFuzzer target: the decoder of icon and cursor files, bitmap and PNG entries.
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "picture/IconDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantrel::fuzz::checkPicture(vantrel::picture::decodeIcon(vantrel::ByteView(data, size)));
    return 0;
}
