// libFuzzer target: the WebP decoder through libwebp and libwebpdemux (still pictures and
// the first frame of an animation).
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "picture/WebpDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantrel::fuzz::checkPicture(vantrel::picture::decodeWebp(vantrel::ByteView(data, size)));
    return 0;
}
