#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vantrel::cli {

// The progress line of a batch: "12/300 done, 8.1/s, 0:36 left" after `seconds` of work,
// or "12 done, 8.1/s" while the number of pictures is not known (a list read as it comes).
// No rate before anything is done, and no time left before the rate means something.
std::string batchProgressText(std::size_t done, std::optional<std::size_t> total, double seconds);

}  // namespace vantrel::cli
