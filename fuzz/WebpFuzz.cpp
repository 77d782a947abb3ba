// libFuzzer target: the WebP decoder through libwebp and libwebpdemux (still pictures and
// the first frame of an animation), and its refusal from a head: a head that refuses the
// file must name the cause the whole file is refused for.
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "picture/WebpDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel;
    const ByteView bytes(data, size);
    const picture::Decoded image = picture::decodeWebp(bytes);
    fuzz::checkPicture(image);
    for (const std::size_t head : {size / 2, size}) {
        const auto refused = picture::webpHeadRefusal(bytes.first(head));
        if (refused) VANTREL_FUZZ_CHECK(!image && image.cause() == *refused);
    }
    return 0;
}
