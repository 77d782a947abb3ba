// libFuzzer target: the lossy LZW encoder on its own, its stream read back with giflib.
//
// The input describes one image directly:
//   byte 0  bits 0 to 2: minimum code size - 2 (2 to 8, 9 and above taken as 8);
//           bit 3 interlaced; bit 4 index 0 transparent, with bit 5 what it shows
//           beneath (else unknown); bit 6 colours the pixels are to show besides their
//           indices'; bit 7 pixels that keep their exact index
//   byte 1  width - 1 (1 to 256 pixels)
//   byte 2  level, 0 to 200 (taken modulo 201)
//   byte 3  seed of the colour table (colours near each other, or far apart)
//   then    the pixels, one index a byte (kept below 2^code size); the bytes read again
//           from the end give what lies beneath and what is wanted
// The stream must decode to the indices the encoder reports as chosen, each pixel within
// the level's bound of its exact colour, and at level 0 be the exact encoder's bytes.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzCheck.h"
#include "gif/GifTestSupport.h"  // tests/gif: the one-image GIF read back by giflib
#include "gif/LossyLzwEncoder.h"
#include "gif/LzwEncoder.h"

namespace {

using vantrel::Bytes;

constexpr std::size_t kHeaderBytes = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel;
    if (size <= kHeaderBytes) return 0;
    const std::uint8_t flags = data[0];
    const int codeSize = std::min(8, 2 + (flags & 7));
    const bool interlaced = (flags & 0x08) != 0;
    const bool transparent = (flags & 0x10) != 0;
    const bool withBehind = transparent && (flags & 0x20) != 0;
    const bool withWanted = withBehind && (flags & 0x40) != 0;
    const bool withFixed = (flags & 0x80) != 0;
    const std::size_t pixels = size - kHeaderBytes;
    const int width = static_cast<int>(std::min<std::size_t>(data[1] + 1u, pixels));
    const int height = static_cast<int>(pixels / static_cast<std::size_t>(width));
    const int level = data[2] % (gif::kMaxLossy + 1);
    const std::uint8_t seed = data[3];
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::uint8_t mask = static_cast<std::uint8_t>((1u << codeSize) - 1);

    std::array<gif::PaletteColour, 256> colours{};
    for (int i = 0; i < 256; ++i) {
        const int step = 1 + seed % 17;  // small steps: near colours the encoder may swap
        colours[i] = {static_cast<std::uint8_t>(i * step), static_cast<std::uint8_t>(i * step / 2 + seed),
                      static_cast<std::uint8_t>(255 - i * step / 3)};
    }
    std::vector<std::uint8_t> indices(count), behind, wanted, fixed;
    for (std::size_t i = 0; i < count; ++i) indices[i] = data[kHeaderBytes + i] & mask;
    if (withBehind) {
        behind.resize(count);
        for (std::size_t i = 0; i < count; ++i) behind[i] = data[size - 1 - i];
    }
    if (withWanted) {
        // Near the exact colour: the wanted one differs from it by a step at most, where the
        // exact index is transparent (a difference's pixel that stands still).
        wanted.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            wanted[i] = indices[i] == 0 ? static_cast<std::uint8_t>(behind[i] ^ (data[size - 1 - i] & 1)) : indices[i];
    }
    if (withFixed) {
        fixed.resize(count);
        for (std::size_t i = 0; i < count; ++i) fixed[i] = data[size - 1 - i] & 2;
    }
    gif::LossyImage image;
    image.indices = indices;
    image.width = width;
    image.height = height;
    image.interlaced = interlaced;
    image.colours = colours;
    image.codeSize = codeSize;
    image.transparentIndex = transparent ? 0 : -1;
    image.behind = behind;
    image.wanted = wanted;
    image.fixed = fixed;

    gif::MemorySink sink;
    std::vector<std::uint8_t> chosen;
    VANTREL_FUZZ_CHECK(gif::writeLossyImageData(image, level, sink, &chosen));
    VANTREL_FUZZ_CHECK(!sink.bytes().empty() && sink.bytes().front() == codeSize);
    if (level == 0 && !interlaced) {
        gif::MemorySink exact;
        VANTREL_FUZZ_CHECK(gif::writeImageData(indices, exact, codeSize));
        VANTREL_FUZZ_CHECK(exact.bytes() == sink.bytes());
    }
    const std::vector<std::uint8_t> back = giftest::decodedImageData(sink.bytes(), width, height, interlaced);
    VANTREL_FUZZ_CHECK(back == chosen);
    // What a pixel shows, and what it is to show.
    const auto shown = [&](std::uint8_t index, std::size_t at) {
        return colours[transparent && index == 0 && withBehind ? behind[at] : index];
    };
    const double bound = gif::lossyBound(level) + 1e-3;
    for (std::size_t at = 0; at < count; ++at) {
        if (transparent && indices[at] == 0 && !withBehind) {
            VANTREL_FUZZ_CHECK(back[at] == 0);  // what it shows is unknown: kept
            continue;
        }
        VANTREL_FUZZ_CHECK(back[at] <= mask);
        if (withFixed && fixed[at] != 0) VANTREL_FUZZ_CHECK(back[at] == indices[at]);
        if (back[at] == indices[at]) continue;  // the exact index, always allowed
        const gif::PaletteColour target = withWanted ? colours[wanted[at]] : shown(indices[at], at);
        VANTREL_FUZZ_CHECK(gif::perceivedDistance(shown(back[at], at), target) <= bound);
    }
    return 0;
}
