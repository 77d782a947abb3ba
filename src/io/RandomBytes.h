#pragma once

#include <cstddef>

namespace vantrel::io {

// Fills `buffer` with `size` bytes (at most 256) from the system's source of random bytes,
// without waiting for it: false when it has none to give at once (early in a boot, before it
// is seeded). One implementation per platform, chosen by the build.
bool randomBytes(void* buffer, std::size_t size);

}  // namespace vantrel::io
