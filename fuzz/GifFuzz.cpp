// libFuzzer target: the decoder of GIF files (the first image) through giflib.
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "picture/GifDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantrel::fuzz::checkPicture(vantrel::picture::decodeGif(vantrel::ByteView(data, size)));
    return 0;
}
