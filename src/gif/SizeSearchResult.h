#pragma once

#include <cstdint>

#include "gif/OutputOptions.h"

namespace vantrel::gif {

// How the search for a size limit (OutputOptions::maxBytes) went.
struct SizeSearch {
    bool fits = false;
    // The file's size: of the one that fits, or, when none did, the smallest reached.
    std::uint64_t bytes = 0;
    // The settings of that file.
    int lossy = 0;
    int colours = OutputOptions::kMaxColours;
    int encodes = 0;  // how many files were made to find it
};

}  // namespace vantrel::gif
