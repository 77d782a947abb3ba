#pragma once

#include <cstddef>
#include <functional>

namespace vantrel::gif {

// Worker threads for the composer's independent pieces of work (bands of a large frame's
// rows, the images of an animation). The results never depend on how the work is spread:
// every piece writes only its own output.

// How many threads `items` pieces of work of `itemCost` units each are worth, when one
// thread pays for itself from `costPerThread` units on: 1 up to that, at most the number
// of hardware threads and never more than `items`.
int threadsFor(std::size_t items, std::size_t itemCost, std::size_t costPerThread);

// Calls work(part) for every part in [0, parts), on `threads` threads in all (the caller
// is one of them), and returns when every call has returned. A thread that cannot be
// started leaves its parts to the others; with threads <= 1 everything runs on the caller.
// Parts are handed out in increasing order. `work` must not throw.
void runParts(std::size_t parts, int threads, const std::function<void(std::size_t part)>& work);

}  // namespace vantrel::gif
