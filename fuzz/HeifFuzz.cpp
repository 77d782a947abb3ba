// libFuzzer target: the HEIF and AVIF decoder through libheif (HEVC through libde265, AV1
// through aom and dav1d), and the memory it takes: never more than twice what the file's
// coded images declare (picture::decodeCost) and a little more, so that a file whose
// image size property understates its coded size is caught before libheif allocates.
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "FuzzMemory.h"
#include "picture/DecodeCost.h"
#include "picture/HeifDecoder.h"

namespace {

// What a decoding takes besides what the cost counts: libheif's and its decoders' state.
constexpr std::uint64_t kSlack = std::uint64_t{64} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vantrel::ByteView bytes(data, size);
    const std::uint64_t allowed = 2 * vantrel::picture::decodeCost(bytes, true) + kSlack;
    vantrel::fuzz::LiveMemory::start();
    const vantrel::picture::Decoded image = vantrel::picture::decodeHeif(bytes);
    const std::uint64_t peak = vantrel::fuzz::LiveMemory::peak();
    vantrel::fuzz::checkPicture(image);
    VANTREL_FUZZ_CHECK(peak <= allowed);
    return 0;
}
