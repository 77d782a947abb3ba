// libFuzzer target: the decoder of TIFF files (libtiff through its memory reader).
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "picture/TiffDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantrel::fuzz::checkPicture(vantrel::picture::decodeTiff(vantrel::ByteView(data, size)));
    return 0;
}
