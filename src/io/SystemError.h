#pragma once

#include <cstddef>
#include <string>

namespace vantrel::io {

// An error text is at most this many bytes, the system's descriptions included.
inline constexpr std::size_t kMaxErrorBytes = 255;

// strerror's text for `errnum`, cut to kMaxErrorBytes.
std::string systemErrorText(int errnum);

}  // namespace vantrel::io
