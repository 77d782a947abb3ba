#pragma once

#include <cstddef>
#include <functional>

namespace vantrel::io {

// Threads that a caller lends to io to take work off its own (io has none of its own;
// the composer's worker pool is one, see gif/Parallel.h). The work given never throws and
// takes no heap memory.
class Helpers {
public:
    virtual ~Helpers() = default;
    // Runs work(part) for every part in [0, parts), side by side where it can, and returns
    // when every call has returned.
    virtual void runParts(std::size_t parts, const std::function<void(std::size_t part)>& work) = 0;
    // Hands `task` to a helper; false when none can be had (the caller then does it).
    virtual bool post(std::function<void()> task) = 0;
};

}  // namespace vantrel::io
