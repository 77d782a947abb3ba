#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vantrel {

// A byte set: a counted run of bytes (file contents, picture files, snapshots).
// An empty byte set stands for "nothing read". The holder owns it.
using Bytes = std::vector<std::uint8_t>;

// A read-only view of bytes that someone else owns.
using ByteView = std::span<const std::uint8_t>;

}  // namespace vantrel
