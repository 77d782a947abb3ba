/*
 * Keeps a batch within the memory, address space and descriptors the process has.
 * batchMemoryBudget() and jobsWithinLimits() work out the figures from the system's limits; a
 * MemoryBudget then admits requests against its byte count, and each MemoryGrant gives its bytes
 * back when reset or destroyed. The counters and tickets are shared by the threads and touched
 * only under m_mutex. A grant holds a plain pointer to its budget, so the budget must outlive it.
 */
#include "cli/MemoryBudget.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace vantrel::cli {

namespace {

constexpr std::uint64_t kLargestBudget = std::uint64_t{1} << 30;

// The process's address space in use now (VmSize), in bytes; 0 when it cannot be read.
std::uint64_t addressSpaceInUse() {
    // The line gives kibibytes: for "VmSize: 2048 kB", stoull skips the blanks and stops at the
    // unit, and 2048 * 1024 makes 2097152 bytes.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    }
    return 0;
}

// What the limit of the address space leaves the process, if there is one.
std::optional<std::uint64_t> addressSpaceLeft() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    const std::uint64_t used = addressSpaceInUse();
    // The comparison comes first because the subtraction is unsigned and would wrap to a huge
    // number. A limit already used up gives 0, which is not the same as no limit.
    return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

}  // namespace

// The source is left without a budget, so its destructor releases nothing and the bytes are given
// back only once.
MemoryGrant::MemoryGrant(MemoryGrant&& other) noexcept
    : m_budget(std::exchange(other.m_budget, nullptr)), m_bytes(std::exchange(other.m_bytes, 0)) {}

MemoryGrant& MemoryGrant::operator=(MemoryGrant&& other) noexcept {
    if (this != &other) {
        // What this grant already held goes back before it takes over the other's bytes.
        reset();
        m_budget = std::exchange(other.m_budget, nullptr);
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

void MemoryGrant::reset() noexcept {
    if (m_budget != nullptr) m_budget->release(m_bytes);
    m_budget = nullptr;
    m_bytes = 0;
}

MemoryGrant MemoryBudget::admit(std::uint64_t bytes) noexcept {
    std::unique_lock lock(m_mutex);
    const std::uint64_t ticket = m_nextTicket++;
    // The ticket keeps the order: a small request behind a large one waits even if it would fit.
    // With a budget of 100 and 60 held, a request for 30 goes at once and one for 50 waits until
    // at most 50 are held; one for 200 waits until nothing is.
    m_changed.wait(lock, [&] { return ticket == m_serving && (m_held == 0 || m_held + bytes <= m_budget); });
    ++m_serving;
    m_held += bytes;
    m_peak = std::max(m_peak, m_held);
    // The next in line may fit as well.
    m_changed.notify_all();
    return MemoryGrant(this, bytes);
}

void MemoryBudget::release(std::uint64_t bytes) noexcept {
    const std::lock_guard lock(m_mutex);
    m_held -= bytes;
    // All waiters are woken because each waits for its own ticket; waking a single one could pick
    // a thread whose turn it is not, and the next in line would sleep on.
    m_changed.notify_all();
}

std::uint64_t MemoryBudget::held() const {
    const std::lock_guard lock(m_mutex);
    return m_held;
}

std::uint64_t MemoryBudget::peak() const {
    const std::lock_guard lock(m_mutex);
    return m_peak;
}

std::uint64_t batchMemoryBudget() {
    std::uint64_t budget = kLargestBudget;
    if (const std::optional<std::uint64_t> left = addressSpaceLeft()) budget = std::min(budget, *left / 2);
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 for a value it cannot tell, and the machine's memory then sets no bound.
    // With 2 GiB the budget is at most 512 MiB.
    if (pages > 0 && pageSize > 0)
        budget =
            std::min(budget, static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 4);
    return budget;
}

unsigned jobsWithinLimits(unsigned jobs) {
    if (const std::optional<std::uint64_t> left = addressSpaceLeft()) {
#ifdef M_ARENA_MAX  // glibc's
        mallopt(M_ARENA_MAX, 1);
#endif
        // With 1 GiB left, half is 512 MiB, which at 16 MiB a job allows 32 jobs. One job is
        // allowed even when nothing is left.
        const std::uint64_t fit = std::max<std::uint64_t>(1, *left / 2 / kJobAddressSpace);
        jobs = static_cast<unsigned>(std::min<std::uint64_t>(jobs, fit));
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        std::error_code error;
        std::uint64_t open = 0;
        // The descriptor the iterator itself reads through is counted as well. If the folder
        // cannot be read, the number of jobs stays as it was.
        for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
             it.increment(error))
            ++open;
        if (!error) {
            const std::uint64_t left = limit.rlim_cur > open ? limit.rlim_cur - open : 0;
            // With a limit of 64 and 10 open, 54 / 3 allows 18 jobs. `jobs` must be at least 1, as
            // std::clamp needs a lower bound no greater than the upper.
            jobs = static_cast<unsigned>(std::clamp<std::uint64_t>(left / kJobDescriptors, 1, jobs));
        }
    }
    return jobs;
}

}  // namespace vantrel::cli
