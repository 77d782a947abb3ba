#include "gif/Parallel.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace vantrel::gif {

int threadsFor(std::size_t items, std::size_t itemCost, std::size_t costPerThread) {
    if (items <= 1 || costPerThread == 0) return 1;
    const std::size_t total = items * itemCost;
    const std::size_t worth = std::max<std::size_t>(1, total / costPerThread);
    const std::size_t hardware = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::min({worth, hardware, items}));
}

void runParts(std::size_t parts, int threads, const std::function<void(std::size_t part)>& work) {
    if (threads <= 1 || parts <= 1) {
        for (std::size_t part = 0; part < parts; ++part) work(part);
        return;
    }
    std::atomic<std::size_t> next{0};
    const auto drain = [&] {
        for (std::size_t part; (part = next.fetch_add(1, std::memory_order_relaxed)) < parts;) work(part);
    };
    std::vector<std::thread> helpers;
    const auto wanted = static_cast<std::size_t>(std::min<std::size_t>(threads, parts) - 1);
    try {
        helpers.reserve(wanted);
        for (std::size_t i = 0; i < wanted; ++i) helpers.emplace_back(drain);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones running, and this one, do the rest.
    } catch (const std::bad_alloc&) {
    }
    drain();
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace vantrel::gif
