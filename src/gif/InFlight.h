#pragma once

#include <cstddef>

namespace vantrel::gif {

// The memory that work handed to the worker threads and not yet taken back may hold at
// a time, in bytes: the pictures of frames waiting for their conversion (3 bytes a
// pixel), and the image data encoded ahead of the writer (at most 1.5 bytes a pixel, at
// 12-bit codes). Enough that the caller, reading the next files or writing, seldom
// waits; small enough to stay in the processors' caches.
inline constexpr std::size_t kMaxBytesInFlight = std::size_t{6} << 20;

// The bytes that a 24-bit picture of `pixels` holds while its conversion waits.
constexpr std::size_t pictureBytesInFlight(std::size_t pixels) {
    return 3 * pixels;
}
// The most bytes that the image data of `pixels` take once encoded (12 bits a pixel).
constexpr std::size_t encodedBytesInFlight(std::size_t pixels) {
    return pixels + pixels / 2;
}

}  // namespace vantrel::gif
