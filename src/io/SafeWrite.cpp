#include "io/SafeWrite.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "io/FileDescriptor.h"
#include "io/RandomBytes.h"
#include "io/SystemError.h"

namespace vantrel::io {

namespace {

// Symbolic links followed before giving up, as the kernel does for a path.
constexpr int kMaxLinkDepth = 40;

// Writes to a file descriptor through a buffer, so that the small header blocks of a
// stream do not cost a system call each; a write of a buffer's size or more goes straight
// through, taking no memory (gif/WriteBehind.h relies on that). The first failure ends
// the writing.
class FileSink final : public OutputSink {
public:
    explicit FileSink(int fd) : m_fd(fd) {}

    bool write(ByteView bytes) override {
        if (m_errno != 0) return false;
        if (bytes.empty()) return true;  // an empty part may have no data pointer at all
        if (bytes.size() >= kBufferSize - m_used) {
            // What does not fit goes out now, behind what is buffered.
            if (!flush()) return false;
            if (bytes.size() >= kBufferSize) return record(writeAll(m_fd, bytes));
        }
        std::memcpy(m_buffer.data() + m_used, bytes.data(), bytes.size());
        m_used += bytes.size();
        return true;
    }

    Error error() const override { return m_errno != 0 ? Error::system(m_errno) : Error(Cause::Unknown); }

    // Writes out what is buffered.
    bool flush() {
        if (m_errno != 0) return false;
        const std::size_t used = std::exchange(m_used, 0);
        return record(writeAll(m_fd, ByteView(m_buffer.data(), used)));
    }

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    bool record(int errnum) {
        m_errno = errnum;
        return errnum == 0;
    }

    const int m_fd;
    int m_errno = 0;
    std::size_t m_used = 0;
    std::array<std::uint8_t, kBufferSize> m_buffer;  // not cleared: filled before use
};

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The file that a write to `path` reaches: symbolic links in the last component are
// followed (a link may point to a file that does not exist yet).
bool resolveLinks(std::string path, std::string& resolved, int& errnum) {
    for (int depth = 0;; ++depth) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            if (errno != ENOENT) {
                errnum = errno;
                return false;
            }
            break;
        }
        if (!S_ISLNK(status.st_mode)) break;
        if (depth == kMaxLinkDepth) {
            errnum = ELOOP;
            return false;
        }
        std::vector<char> target(static_cast<std::size_t>(std::max<off_t>(status.st_size, 255)) + 1);
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) {
            errnum = errno;
            return false;
        }
        if (static_cast<std::size_t>(length) >= target.size()) {
            errnum = ENAMETOOLONG;
            return false;
        }
        std::string link(target.data(), static_cast<std::size_t>(length));
        path = link.starts_with('/') ? link : folderOf(path) + "/" + link;
    }
    resolved = std::move(path);
    return true;
}

// The part of a temporary file's name that keeps it apart from others in the folder.
std::string randomSuffix() {
    std::uint64_t value = 0;
    if (!randomBytes(&value, sizeof value)) {
        // Uniqueness is all that matters here (the file is created exclusively).
        static std::uint64_t counter = 0;
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        value = (static_cast<std::uint64_t>(now.tv_nsec) << 20) ^ static_cast<std::uint64_t>(::getpid()) ^
                (++counter << 44);
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string suffix(16, '0');
    for (char& digit : suffix) {
        digit = kDigits[value & 0xF];
        value >>= 4;
    }
    return suffix;
}

// ---- temporary files in progress, removed when a signal ends the process

constexpr int kRemovingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A temporary file's name is entered in a slot before the file is made, and the slot is
// given back only once the file is gone or renamed, so a signal that ends the process
// finds every temporary file whenever it comes. The slots grow in blocks that are never
// given back, so there is no limit to the files in progress at once. The signal handler
// uses nothing but atomics, unlink and sched_yield, which are async-signal-safe.
//
// A slot's word holds its state in the low byte and, while it is not free, the thread id
// of its owner above it, both set by one compare-and-swap.
enum SlotState : std::uint64_t {
    kFree = 0,
    kClaimed = 1,   // the owner is writing the name in; no file yet
    kCreating = 2,  // the name is complete and the file is being made
    kNamed = 3,     // the file exists under the name, or may
};
struct TemporarySlot {
    std::atomic<std::uint64_t> word{kFree};
    char path[PATH_MAX];
};
constexpr std::size_t kSlotsPerBlock = 32;
struct SlotBlock {
    TemporarySlot slots[kSlotsPerBlock];
    std::atomic<SlotBlock*> next{nullptr};
};
SlotBlock gFirstSlots;
std::mutex gGrowingSlots;
// Set by the handler before it looks at the slots: from then on no slot is taken, so no
// file can be made behind its back.
std::atomic<bool> gEnding{false};

SlotState stateOf(std::uint64_t word) {
    return static_cast<SlotState>(word & 0xFF);
}
pid_t ownerOf(std::uint64_t word) {
    return static_cast<pid_t>(word >> 8);
}

extern "C" void removeTemporariesAndEnd(int signal) {
    const int saved = errno;
    gEnding.store(true);
    const pid_t self = ::gettid();
    for (SlotBlock* block = &gFirstSlots; block != nullptr;
         block = block->next.load(std::memory_order_acquire)) {
        for (TemporarySlot& slot : block->slots) {
            for (;;) {
                const std::uint64_t word = slot.word.load();
                const SlotState state = stateOf(word);
                // This thread's own file being made: the signal came in the middle of its
                // open, which may or may not have made it.
                if (state == kNamed || (state == kCreating && ownerOf(word) == self)) {
                    ::unlink(slot.path);
                    break;
                }
                if (state == kFree || ownerOf(word) == self) break;
                // Another thread is between taking the slot and making its file: the name
                // is complete in a moment.
                ::sched_yield();
            }
        }
    }
    // Ends the process as the signal would have ended it.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
    errno = saved;
}

// Holds a slot for one temporary file from before it is made until it is gone.
class TemporaryInProgress {
public:
    TemporaryInProgress() = default;
    ~TemporaryInProgress() { release(); }
    TemporaryInProgress(const TemporaryInProgress&) = delete;
    TemporaryInProgress& operator=(const TemporaryInProgress&) = delete;

    // Makes `path` with O_CREAT | O_EXCL (never through a link), entered in the slot before
    // it exists; the descriptor, or -1 with errno set.
    int create(const std::string& path) {
        if (path.size() >= PATH_MAX) {
            errno = ENAMETOOLONG;
            return -1;
        }
        if (m_slot == nullptr && !claim()) {
            errno = ENOMEM;
            return -1;
        }
        std::memcpy(m_slot->path, path.c_str(), path.size() + 1);
        m_slot->word.store(m_owner | kCreating);
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        // A name that another file has (EEXIST) is taken out again at once; a signal
        // in between would remove that file, which takes another file of the same 64
        // random bits and a signal within those few instructions.
        const int errnum = errno;
        m_slot->word.store(m_owner | (fd >= 0 ? kNamed : kClaimed));
        errno = errnum;
        return fd;
    }

    // The file is gone or renamed.
    void release() {
        if (m_slot != nullptr) m_slot->word.store(kFree);
        m_slot = nullptr;
    }

private:
    bool claim() {
        m_owner = static_cast<std::uint64_t>(::gettid()) << 8;
        for (SlotBlock* block = &gFirstSlots;;) {
            for (TemporarySlot& slot : block->slots) {
                std::uint64_t expected = kFree;
                if (!slot.word.compare_exchange_strong(expected, m_owner | kClaimed)) continue;
                if (gEnding.load()) {
                    // The handler is removing the files and ending the process: nothing
                    // more may be made.
                    slot.word.store(kFree);
                    for (;;) ::pause();
                }
                m_slot = &slot;
                return true;
            }
            SlotBlock* next = block->next.load(std::memory_order_acquire);
            if (next == nullptr) {
                const std::lock_guard lock(gGrowingSlots);
                next = block->next.load(std::memory_order_acquire);
                if (next == nullptr) {
                    next = new (std::nothrow) SlotBlock;
                    if (next == nullptr) return false;
                    block->next.store(next, std::memory_order_release);
                }
            }
            block = next;
        }
    }

    TemporarySlot* m_slot = nullptr;
    std::uint64_t m_owner = 0;
};

// The process's file mode creation mask, read without changing it (the kernel reports it
// since Linux 4.7); elsewhere it is set and put back, which another thread creating a file
// at that moment could notice, so that is the fallback only.
mode_t currentUmask() {
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned int mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found) return static_cast<mode_t>(mask & 0777);
    }
    static std::mutex guard;
    const std::lock_guard lock(guard);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// A new file beside the target, created exclusively (never through a link) with mode 0600,
// so that nobody else can read or open it while it is incomplete, and entered in
// `inProgress` before it exists. How the temporary file is named and opened is decided
// here alone.
int createTemporary(const std::string& target, TemporaryInProgress& inProgress, std::string& name,
                    int& errnum) {
    prepareFileWrites();
    const std::string folder = folderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + "/.vantrel-" + randomSuffix() + ".tmp";
        const int fd = inProgress.create(name);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    errnum = errno;
    inProgress.release();
    return -1;
}

// The descriptor that names the process's own stream at `target`: /dev/stdout (1),
// /dev/stderr (2), /dev/fd/N, /proc/self/fd/N and /proc/PID/fd/N of this process (N).
std::optional<int> ownStream(const std::string& target) {
    if (target == "/dev/stdout") return STDOUT_FILENO;
    if (target == "/dev/stderr") return STDERR_FILENO;
    const std::string prefixes[] = {"/dev/fd/", "/proc/self/fd/",
                                    "/proc/" + std::to_string(::getpid()) + "/fd/"};
    for (const std::string& prefix : prefixes) {
        if (!target.starts_with(prefix) || target.size() == prefix.size() ||
            target.size() > prefix.size() + 9)
            continue;
        int number = 0;
        for (std::size_t i = prefix.size(); i < target.size(); ++i) {
            if (target[i] < '0' || target[i] > '9') return std::nullopt;
            number = number * 10 + (target[i] - '0');
        }
        return number;
    }
    return std::nullopt;
}

// The whole stream into `fd` through a sink, flushed.
bool writeThrough(int fd, const std::function<bool(OutputSink&)>& write, Error& error) {
    std::unique_ptr<FileSink> sink;
    try {
        sink = std::make_unique<FileSink>(fd);
    } catch (const std::bad_alloc&) {
        error = Error::system(ENOMEM);
        return false;
    }
    if (write(*sink) && sink->flush()) return true;
    error = sink->error();
    return false;
}

// An existing target that is no regular file: a device or a pipe takes the stream itself.
bool writeDirectly(FileDescriptor& file, const std::function<bool(OutputSink&)>& write, Error& error) {
    if (!clearNonBlocking(file.get())) {
        error = Error::system(errno);
        return false;
    }
    if (!writeThrough(file.get(), write, error)) return false;
    if (!file.close()) {
        error = Error::system(errno);
        return false;
    }
    return true;
}

}  // namespace

void prepareFileWrites() {
    static std::once_flag prepared;
    std::call_once(prepared, [] {
        // Only signals whose action is still the default one: a program that handles or
        // ignores a signal keeps its own way.
        const auto byDefault = [](int signal) {
            struct sigaction current {};
            return ::sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
                   current.sa_handler == SIG_DFL;
        };
        if (byDefault(SIGXFSZ)) {
            struct sigaction ignored {};
            ignored.sa_handler = SIG_IGN;
            ::sigemptyset(&ignored.sa_mask);
            ::sigaction(SIGXFSZ, &ignored, nullptr);
        }
        for (const int signal : kRemovingSignals) {
            if (!byDefault(signal)) continue;
            struct sigaction removing {};
            removing.sa_handler = &removeTemporariesAndEnd;
            ::sigemptyset(&removing.sa_mask);
            for (const int other : kRemovingSignals) ::sigaddset(&removing.sa_mask, other);
            removing.sa_flags = SA_RESETHAND;
            ::sigaction(signal, &removing, nullptr);
        }
    });
}

namespace {

bool writeSafely(std::string_view path, const std::function<bool(OutputSink&)>& write, Error& error,
                 LinkAtTarget links, Helpers* helpers) {
    const std::string target(path.substr(0, path.find('\0')));
    if (target.empty()) {
        error = Error::system(ENOENT);
        return false;
    }
    if (target.ends_with('/')) {
        error = Error::system(EISDIR);
        return false;
    }

    // The process's own streams take the bytes as they are, sharing their offset and
    // flags: a shell's ">> log" keeps its log and goes on appending.
    if (const std::optional<int> stream = ownStream(target)) {
        FileDescriptor copy(::fcntl(*stream, F_DUPFD_CLOEXEC, 0));
        if (copy.get() < 0) {
            error = Error::system(errno);
            return false;
        }
        if (!writeThrough(copy.get(), write, error)) return false;
        if (!copy.close()) {
            error = Error::system(errno);
            return false;
        }
        return true;
    }

    // A name the program writes by itself is replaced whatever it is (a link, a pipe, a
    // device), but a directory stays one, as rename would find.
    // Such a name is not even opened unless it holds a regular file: opening a device can
    // do things of its own.
    const bool replaceAny = links == LinkAtTarget::Replace;
    bool openExisting = true;
    if (replaceAny) {
        struct stat status {};
        if (::lstat(target.c_str(), &status) == 0) {
            if (S_ISDIR(status.st_mode)) {
                error = Error::system(EISDIR);
                return false;
            }
            openExisting = S_ISREG(status.st_mode);
        }
    }

    // An existing target must be writable, as a plain create would find it; opening
    // without truncating leaves its contents alone.
    bool exists = false;
    struct stat existingStatus {};
    FileDescriptor existing(openExisting
                                ? ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY |
                                                             (replaceAny ? O_NOFOLLOW : 0))
                                : -1);
    if (!openExisting) {
        // A link, a pipe, a device or a socket of the program's own name: replaced.
    } else if (existing.get() >= 0) {
        if (::fstat(existing.get(), &existingStatus) != 0) {
            error = Error::system(errno);
            return false;
        }
        if (!S_ISREG(existingStatus.st_mode) && !replaceAny) return writeDirectly(existing, write, error);
        exists = S_ISREG(existingStatus.st_mode);
    } else if (replaceAny && (errno == ELOOP || errno == ENXIO || errno == ENOENT)) {
        // A link (ELOOP), a pipe nobody reads (ENXIO) or nothing: a new file takes the name.
    } else if (errno != ENOENT) {
        error = Error::system(errno);
        return false;
    }
    // A regular file replaced stays open until it is gone (see the end).
    if (!exists) existing.close();

    std::string resolved = target;
    int errnum = 0;
    if (!replaceAny && !resolveLinks(target, resolved, errnum)) {
        error = Error::system(errnum);
        return false;
    }
    std::string temporary;
    TemporaryInProgress inProgress;
    FileDescriptor file(createTemporary(resolved, inProgress, temporary, errnum));
    if (file.get() < 0) {
        error = Error::system(errnum);
        return false;
    }
    const auto discard = [&](Error why) {
        ::unlink(temporary.c_str());
        error = std::move(why);
        return false;
    };

    Error failure;
    if (!writeThrough(file.get(), write, failure)) return discard(std::move(failure));
    // Complete: the file gets the target's owner and group where the process may give them
    // (root saving over a user's file), and its final mode.
    if (exists && (existingStatus.st_uid != ::geteuid() || existingStatus.st_gid != ::getegid())) {
        if (::fchown(file.get(), existingStatus.st_uid, existingStatus.st_gid) != 0)
            (void)::fchown(file.get(), static_cast<uid_t>(-1), existingStatus.st_gid);
    }
    const mode_t mode = exists ? (existingStatus.st_mode & 0777) : (0666 & ~currentUmask());
    if (::fchmod(file.get(), mode) != 0) return discard(Error::system(errno));
    if (!file.close()) return discard(Error::system(errno));
    if (::rename(temporary.c_str(), resolved.c_str()) != 0) return discard(Error::system(errno));
    // The replaced file's memory goes back to the system when its last descriptor, this
    // one, is closed: a helper waits for that instead of the caller. For a 2.7 MiB file
    // that is 4.2 ms on the caller against 2.1 ms (bench/io: BM_SafeWriteOverOld/2 against
    // BM_SafeWriteCloseAside/2); the batch command's exit goes on meanwhile, and
    // `vantrel-cli assemble` of thirty frames took 1 ms more without it.
    if (existing.get() >= 0 && helpers != nullptr) {
        const int old = existing.release();
        bool posted = false;
        try {
            posted = helpers->post([old] { ::close(old); });
        } catch (const std::bad_alloc&) {
        }
        if (!posted) ::close(old);
    }
    return true;
}

}  // namespace

Failure writeFileSafely(std::string_view path, const std::function<bool(OutputSink&)>& write,
                        LinkAtTarget links, Helpers* helpers) {
    Error error;
    if (writeSafely(path, write, error, links, helpers)) return std::nullopt;
    return error;
}

Failure writeFileSafely(std::string_view path, ByteView bytes, LinkAtTarget links) {
    return writeFileSafely(
        path, [bytes](OutputSink& sink) { return sink.write(bytes); }, links);
}

}  // namespace vantrel::io
