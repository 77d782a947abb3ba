/*
 * Measures and bounds the calling process's memory: sizes come from /proc, and the cap goes
 * through setrlimit. AddressSanitizer builds leave out the cap and instead count blocks in
 * allocator hooks, which share the atomics below with the tracking functions. A measurement is a
 * pair of calls around the work: resetPeakResident then peakResident, or startAllocationTracking
 * then allocationPeaks.
 */
#include "ProcessMemory.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTREL_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VANTREL_ADDRESS_SANITIZER 1
#endif

#ifdef VANTREL_ADDRESS_SANITIZER
#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace vantrel::hostile {

namespace {

// A "Name:   value kB" line of /proc/self/status, in bytes; 0 when it is not there.
std::uint64_t statusField(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The colon keeps a longer field name from matching; stoull skips the padding and stops at
        // the unit, so "VmRSS:   2048 kB" gives 2097152.
        if (line.rfind(name + ":", 0) == 0) return std::stoull(line.substr(name.size() + 1)) * 1024;
    }
    return 0;
}

#ifdef VANTREL_ADDRESS_SANITIZER
// Signed: blocks taken before tracking began may be freed during it.
std::atomic<std::int64_t> g_live{0};
// Starts at 0 and only rises: freeing 100 older bytes and then taking 60 leaves g_live at -40 and
// this at 0.
std::atomic<std::int64_t> g_peakLive{0};
std::atomic<std::uint64_t> g_largest{0};
std::atomic<bool> g_tracking{false};

void onMalloc(const volatile void*, std::size_t size) {
    if (!g_tracking) return;
    std::uint64_t largest = g_largest;
    // Threads may allocate at once. A failed exchange reloads `largest`, so the loop ends once a
    // stored value is at least `size`.
    while (size > largest && !g_largest.compare_exchange_weak(largest, size)) {
    }
    const std::int64_t live = g_live += static_cast<std::int64_t>(size);
    std::int64_t peak = g_peakLive;
    while (live > peak && !g_peakLive.compare_exchange_weak(peak, live)) {
    }
}

void onFree(const volatile void* block) {
    if (!g_tracking || block == nullptr) return;
    // The hook gets only the pointer, so the size is asked of the allocator while it still knows
    // the block.
    g_live -= static_cast<std::int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(block)));
}
#endif

}  // namespace

std::uint64_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0;
    std::uint64_t resident = 0;
    statm >> size >> resident;
    // statm counts in pages, not bytes.
    return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

std::uint64_t resetPeakResident() {
    // Writing 5 to clear_refs resets the peak resident size (VmHWM) to the present one.
    std::ofstream("/proc/self/clear_refs") << "5";
    // The temporary stream closed with its statement, so the reset was written before this read.
    return statusField("VmRSS");
}

std::uint64_t peakResident() {
    return statusField("VmHWM");
}

void capAddressSpace(std::uint64_t bytes) {
#ifndef VANTREL_ADDRESS_SANITIZER
    // RLIMIT_AS bounds the whole address space, not its growth: with 100 MiB mapped, `bytes` of 50
    // MiB sets 150 MiB.
    const rlimit limit{.rlim_cur = statusField("VmSize") + bytes, .rlim_max = RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
#else
    (void)bytes;
#endif
}

bool addressSpaceCapWorks() {
#ifndef VANTREL_ADDRESS_SANITIZER
    return true;
#else
    return false;
#endif
}

void startAllocationTracking() {
#ifdef VANTREL_ADDRESS_SANITIZER
    __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
    g_live = 0;
    g_peakLive = 0;
    g_largest = 0;
    g_tracking = true;
#endif
}

AllocationPeaks allocationPeaks() {
#ifdef VANTREL_ADDRESS_SANITIZER
    return {g_largest, static_cast<std::uint64_t>(std::max<std::int64_t>(g_peakLive, 0))};
#else
    return {};
#endif
}

void releaseFreeMemory() {
#ifdef VANTREL_ADDRESS_SANITIZER
    __sanitizer_purge_allocator();
#else
    malloc_trim(0);
#endif
}

int leakCheck() {
#ifdef VANTREL_ADDRESS_SANITIZER
    return __lsan_do_recoverable_leak_check();
#else
    return 0;
#endif
}

bool leakCheckAvailable() {
#ifdef VANTREL_ADDRESS_SANITIZER
    return true;
#else
    return false;
#endif
}

}  // namespace vantrel::hostile
