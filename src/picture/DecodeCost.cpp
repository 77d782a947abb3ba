/*
 * Estimates what decoding a picture takes, as a fixed base plus the format's own figure.
 */
#include "picture/DecodeCost.h"

#include "picture/Formats.h"
#include "picture/Picture.h"
#include "picture/Reduce.h"

namespace vantrel::picture {

namespace {

// What every decoding takes besides its pixels: the libraries' state, tables, rows.
constexpr std::uint64_t kBase = std::uint64_t{4} << 20;

}  // namespace

std::uint64_t cost::keptPixels(const Size& size, bool whole) {
    if (whole || size.width < 1 || size.height < 1) return size.pixels();
    // Sides are capped at kMaxSide before narrowing to int.
    const int scale = reductionFor(static_cast<int>(std::min<std::int64_t>(size.width, kMaxSide)),
                                   static_cast<int>(std::min<std::int64_t>(size.height, kMaxSide)),
                                   Picture::kReducedShortSide);
    // Adding 1 covers the division's remainder: 1001 pixels at scale 2 count as 251.
    return size.pixels() / (static_cast<std::uint64_t>(scale) * scale) + 1;
}

std::uint64_t decodeCost(ByteView bytes, bool whole) {
    const FormatInfo* format = formatOf(bytes);
    // Unrecognised bytes cost the 4 MiB base alone.
    return kBase + (format != nullptr ? format->decodeCost(bytes, whole) : 0);
}

}  // namespace vantrel::picture
