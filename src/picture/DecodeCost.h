#pragma once

#include <algorithm>
#include <cstdint>

#include "picture/Bytes.h"
#include "picture/Image.h"

namespace vantrel::picture {

// What decoding the picture file `bytes` for an avatar (Picture::forDrawing) takes at most,
// in bytes, beside the file's own: from the size and the kind of picture its headers state
// (at most the limits of Image.h, beyond which nothing is allocated), by what each format's
// decoder holds at once (the figures of bench/memory.sh; each format's row of the format
// table gives its own). `whole`: the picture is decoded at its own size (a small square of
// it is drawn), not reduced. A file whose headers cannot be read costs little: it is refused
// before its decoder allocates.
std::uint64_t decodeCost(ByteView bytes, bool whole);

// The parts the formats' costs are made of.
namespace cost {

// A picture with its coverage plane, and its upright copy when it is turned, per pixel.
inline constexpr std::uint64_t kPictureBytes = 4 * 2;
// Rows a decoder reads or converts at once (TIFF's bands and its strip, libwebp's rows).
inline constexpr std::uint64_t kRowsAtOnce = 64 * 8;

// A size as headers state it, any numbers.
struct Size {
    std::int64_t width = 0;
    std::int64_t height = 0;
    // Its pixels within the limits of Image.h.
    std::uint64_t pixels() const {
        const std::int64_t w = std::clamp<std::int64_t>(width, 0, kMaxSide);
        const std::int64_t h = std::clamp<std::int64_t>(height, 0, kMaxSide);
        return static_cast<std::uint64_t>(std::min(w * h, kMaxPixels));
    }
};

// Pixels of the picture that forDrawing keeps: reduced as Picture keeps it, or whole.
std::uint64_t keptPixels(const Size& size, bool whole);
// Their bytes.
inline std::uint64_t kept(const Size& size, bool whole) {
    return keptPixels(size, whole) * kPictureBytes;
}

}  // namespace cost

}  // namespace vantrel::picture
