#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vantrel::cli {

class MemoryBudget;

// Memory admitted for one picture, given back to its budget when the grant goes (or is reset).
class MemoryGrant {
public:
    MemoryGrant() = default;
    MemoryGrant(MemoryGrant&& other) noexcept;
    MemoryGrant& operator=(MemoryGrant&& other) noexcept;
    MemoryGrant(const MemoryGrant&) = delete;
    MemoryGrant& operator=(const MemoryGrant&) = delete;
    ~MemoryGrant() { reset(); }

    void reset() noexcept;
    std::uint64_t bytes() const { return m_bytes; }

private:
    friend class MemoryBudget;
    MemoryGrant(MemoryBudget* budget, std::uint64_t bytes) : m_budget(budget), m_bytes(bytes) {}
    MemoryBudget* m_budget = nullptr;
    std::uint64_t m_bytes = 0;
};

// The memory a batch's pictures may take at once while they are decoded and drawn (what
// picture::decodeCost says of each), whatever the number of jobs: a picture waits until it
// fits beside those admitted before it, in the order they asked, and one larger than the
// whole budget goes when nothing else is admitted, alone. So the batch's peak stays within
// about the budget or one picture's, whichever is more; a batch of small pictures is not
// held back at all.
class MemoryBudget {
public:
    explicit MemoryBudget(std::uint64_t bytes) : m_budget(bytes) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // Waits until `bytes` may be taken, then takes them. Never throws.
    MemoryGrant admit(std::uint64_t bytes) noexcept;

    std::uint64_t budget() const { return m_budget; }
    // What is admitted now, and the most that was at once.
    std::uint64_t held() const;
    std::uint64_t peak() const;

private:
    friend class MemoryGrant;
    void release(std::uint64_t bytes) noexcept;

    const std::uint64_t m_budget;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_held = 0;
    std::uint64_t m_peak = 0;
    std::uint64_t m_nextTicket = 0;  // in the order admit() was called
    std::uint64_t m_serving = 0;
};

// The budget of a batch: 1 GiB, the memory of about the largest picture of the commonest
// formats within the limits (64 Mi pixels at 4 bytes, four times over), or less where the
// process has less: half the address space its limit leaves (ulimit -v), a quarter of the
// machine's memory.
std::uint64_t batchMemoryBudget();

// The jobs a batch runs at once, fewer when the process's limits would fail them: its
// address space (ulimit -v), of which each job's thread reserves its stack, about
// kJobAddressSpace in all with what an avatar takes, and at most half of what the limit
// leaves goes to them (the allocator then also keeps to one arena for all threads: glibc
// reserves 64 MiB of address space for each it adds); and its descriptors (ulimit -n), of
// which an avatar holds up to kJobDescriptors at once. `jobs` unchanged without limits.
inline constexpr std::uint64_t kJobAddressSpace = std::uint64_t{16} << 20;
inline constexpr unsigned kJobDescriptors = 3;
unsigned jobsWithinLimits(unsigned jobs);

}  // namespace vantrel::cli
