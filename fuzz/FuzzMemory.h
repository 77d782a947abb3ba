#pragma once

// The memory a fuzz target's decoding takes: the most bytes in blocks live at once between
// start() and peak(), seen by AddressSanitizer's allocator hooks (every fuzz build has
// them). A decoding that takes more than what the file declares it may (picture::decodeCost)
// is a finding like a crash: memory that follows a header's claim rather than what the
// file holds.

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vantrel::fuzz {

class LiveMemory {
public:
    static void start() {
        install();
        s_live = 0;
        s_peak = 0;
        s_tracking = true;
    }
    static std::uint64_t peak() {
        s_tracking = false;
        return static_cast<std::uint64_t>(s_peak > 0 ? s_peak.load() : 0);
    }

private:
    static void install() {
        static const bool installed = [] {
            __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
            return true;
        }();
        (void)installed;
    }
    static void onMalloc(const volatile void*, std::size_t size) {
        if (!s_tracking) return;
        const std::int64_t live = s_live += static_cast<std::int64_t>(size);
        std::int64_t peak = s_peak;
        while (live > peak && !s_peak.compare_exchange_weak(peak, live)) {
        }
    }
    static void onFree(const volatile void* block) {
        if (!s_tracking || block == nullptr) return;
        s_live -= static_cast<std::int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(block)));
    }

    // Signed: blocks taken before start() may be freed after it.
    static inline std::atomic<std::int64_t> s_live{0};
    static inline std::atomic<std::int64_t> s_peak{0};
    static inline std::atomic<bool> s_tracking{false};
};

}  // namespace vantrel::fuzz
