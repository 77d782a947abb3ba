#pragma once

// Memory of the test process itself, for the hostile-file and composer-cycle tests:
// resident size from /proc, a cap on the address space, and, in sanitizer builds (where
// the cap cannot work: the sanitizers reserve terabytes of address space), the largest
// block and the peak of live blocks seen by the allocator's hooks.

#include <cstdint>

namespace vantrel::hostile {

// The resident size now (from /proc/self/statm), in bytes.
std::uint64_t residentBytes();

// Resets the peak resident size to the present size, which it gives back (bytes).
std::uint64_t resetPeakResident();
// The peak resident size since the start or the last reset (VmHWM), in bytes.
std::uint64_t peakResident();

// Caps this process's address space at its present size plus `bytes`. Does nothing in
// sanitizer builds.
void capAddressSpace(std::uint64_t bytes);
// Whether capAddressSpace caps anything (and so whether a program this build made may be
// run under `ulimit -v`): false in sanitizer builds.
bool addressSpaceCapWorks();

struct AllocationPeaks {
    std::uint64_t largestBlock = 0;  // the largest single block asked for
    std::uint64_t peakLive = 0;      // the most bytes in blocks taken since tracking began
};

// Sanitizer builds: from now on every allocation is seen. Elsewhere nothing is tracked
// and allocationPeaks() stays zero.
void startAllocationTracking();
AllocationPeaks allocationPeaks();

// Gives freed memory back to the system (the sanitizer's quarantine included), so that
// the resident size says what is still in use.
void releaseFreeMemory();

// Sanitizer builds: LeakSanitizer's check of the whole process now, non-zero when it found
// (and reported) leaks. Elsewhere always 0.
int leakCheck();
// True in builds where leakCheck() looks (AddressSanitizer, with LeakSanitizer).
bool leakCheckAvailable();

}  // namespace vantrel::hostile
