// libFuzzer target: the PNG decoder through libpng.
//
// libpng refuses a critical chunk whose CRC is wrong, so nearly every mutation would stop
// at the first chunk. The input is decoded as it stands and then, when some CRC did not
// match, once more with every whole chunk's CRC made right, so that mutations reach the
// header checks, the palette, the transparency and the image data.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzCheck.h"
#include "picture/PngDecoder.h"

namespace {

constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kLengthBytes = 4;
constexpr std::size_t kTypeBytes = 4;
constexpr std::size_t kCrcBytes = 4;

std::uint32_t bigEndian(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Rewrites the CRC of every chunk that lies wholly inside the bytes; true when one changed.
bool fixChunkCrcs(std::vector<std::uint8_t>& bytes) {
    bool changed = false;
    std::size_t at = kSignatureBytes;
    while (at + kLengthBytes + kTypeBytes + kCrcBytes <= bytes.size()) {
        const std::uint64_t length = bigEndian(&bytes[at]);
        const std::uint64_t crcAt = at + kLengthBytes + kTypeBytes + length;
        if (crcAt + kCrcBytes > bytes.size()) break;
        const std::uint8_t* typeAndData = &bytes[at + kLengthBytes];
        const auto crc =
            static_cast<std::uint32_t>(crc32(0, typeAndData, static_cast<uInt>(kTypeBytes + length)));
        if (bigEndian(&bytes[crcAt]) != crc) {
            changed = true;
            for (int i = 0; i < 4; ++i) bytes[crcAt + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        }
        at = crcAt + kCrcBytes;
    }
    return changed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel;
    fuzz::checkPicture(picture::decodePng(ByteView(data, size)));
    std::vector<std::uint8_t> fixed(data, data + size);
    if (fixChunkCrcs(fixed)) fuzz::checkPicture(picture::decodePng(ByteView(fixed.data(), fixed.size())));
    return 0;
}
