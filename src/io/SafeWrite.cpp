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

    std::string errorText() const override { return m_errno != 0 ? systemErrorText(m_errno) : std::string(); }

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

// Room for the temporary files that can be in progress at once (one per writing thread);
// a write beyond that goes on without the clean-up.
constexpr std::size_t kTrackedTemporaries = 32;
constexpr int kRemovingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A slot is free (0), being filled (1) or names a file in progress (2). Only the signal
// handler reads the names, with nothing but unlink, which is async-signal-safe.
struct TrackedTemporary {
    std::atomic<int> state{0};
    char path[PATH_MAX];
};
TrackedTemporary gTemporaries[kTrackedTemporaries];

extern "C" void removeTemporariesAndEnd(int signal) {
    const int saved = errno;
    for (TrackedTemporary& slot : gTemporaries)
        if (slot.state.load(std::memory_order_acquire) == 2) ::unlink(slot.path);
    // Ends the process as the signal would have ended it.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
    errno = saved;
}

// The handlers go in once, and only for signals whose action is still the default one: a
// program that handles or ignores a signal keeps its own way.
void installRemovingHandlers() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        for (const int signal : kRemovingSignals) {
            struct sigaction current {};
            if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
                current.sa_handler != SIG_DFL)
                continue;
            struct sigaction removing {};
            removing.sa_handler = &removeTemporariesAndEnd;
            ::sigemptyset(&removing.sa_mask);
            for (const int other : kRemovingSignals) ::sigaddset(&removing.sa_mask, other);
            removing.sa_flags = SA_RESETHAND;
            ::sigaction(signal, &removing, nullptr);
        }
    });
}

// Holds the name of a temporary file in progress for the signal handler while it lives.
class TemporaryInProgress {
public:
    explicit TemporaryInProgress(const std::string& path) {
        if (path.size() >= PATH_MAX) return;
        installRemovingHandlers();
        for (TrackedTemporary& slot : gTemporaries) {
            int expected = 0;
            if (!slot.state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) continue;
            std::memcpy(slot.path, path.c_str(), path.size() + 1);
            slot.state.store(2, std::memory_order_release);
            m_slot = &slot;
            return;
        }
    }
    ~TemporaryInProgress() {
        if (m_slot) m_slot->state.store(0, std::memory_order_release);
    }
    TemporaryInProgress(const TemporaryInProgress&) = delete;
    TemporaryInProgress& operator=(const TemporaryInProgress&) = delete;

private:
    TrackedTemporary* m_slot = nullptr;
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
// so that nobody else can read or open it while it is incomplete. How the temporary file
// is named and opened is decided here alone.
int createTemporary(const std::string& target, std::string& name, int& errnum) {
    const std::string folder = folderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + "/.vantrel-" + randomSuffix() + ".tmp";
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    errnum = errno;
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
bool writeThrough(int fd, const std::function<bool(OutputSink&)>& write, std::string& error) {
    std::unique_ptr<FileSink> sink;
    try {
        sink = std::make_unique<FileSink>(fd);
    } catch (const std::bad_alloc&) {
        error = systemErrorText(ENOMEM);
        return false;
    }
    if (write(*sink) && sink->flush()) return true;
    error = sink->errorText();
    return false;
}

// An existing target that is no regular file: a device or a pipe takes the stream itself.
bool writeDirectly(FileDescriptor& file, const std::function<bool(OutputSink&)>& write, std::string& error) {
    if (!clearNonBlocking(file.get())) {
        error = systemErrorText(errno);
        return false;
    }
    if (!writeThrough(file.get(), write, error)) return false;
    if (!file.close()) {
        error = systemErrorText(errno);
        return false;
    }
    return true;
}

}  // namespace

bool writeFileSafely(std::string_view path, const std::function<bool(OutputSink&)>& write, std::string& error,
                     LinkAtTarget links, Helpers* helpers) {
    const std::string target(path.substr(0, path.find('\0')));
    if (target.empty()) {
        error = systemErrorText(ENOENT);
        return false;
    }
    if (target.ends_with('/')) {
        error = systemErrorText(EISDIR);
        return false;
    }

    // The process's own streams take the bytes as they are, sharing their offset and
    // flags: a shell's ">> log" keeps its log and goes on appending.
    if (const std::optional<int> stream = ownStream(target)) {
        FileDescriptor copy(::fcntl(*stream, F_DUPFD_CLOEXEC, 0));
        if (copy.get() < 0) {
            error = systemErrorText(errno);
            return false;
        }
        if (!writeThrough(copy.get(), write, error)) return false;
        if (!copy.close()) {
            error = systemErrorText(errno);
            return false;
        }
        return true;
    }

    // A name the program writes by itself is replaced whatever it is (a link, a pipe, a
    // device), but a directory stays one, as rename would find.
    const bool replaceAny = links == LinkAtTarget::Replace;
    if (replaceAny) {
        struct stat status {};
        if (::lstat(target.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
            error = systemErrorText(EISDIR);
            return false;
        }
    }

    // An existing target must be writable, as a plain create would find it; opening
    // without truncating leaves its contents alone.
    bool exists = false;
    struct stat existingStatus {};
    FileDescriptor existing(
        ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (replaceAny ? O_NOFOLLOW : 0)));
    if (existing.get() >= 0) {
        if (::fstat(existing.get(), &existingStatus) != 0) {
            error = systemErrorText(errno);
            return false;
        }
        if (!S_ISREG(existingStatus.st_mode) && !replaceAny) return writeDirectly(existing, write, error);
        exists = S_ISREG(existingStatus.st_mode);
    } else if (replaceAny && (errno == ELOOP || errno == ENXIO || errno == ENOENT)) {
        // A link (ELOOP), a pipe nobody reads (ENXIO) or nothing: a new file takes the name.
    } else if (errno != ENOENT) {
        error = systemErrorText(errno);
        return false;
    }
    // A regular file replaced stays open until it is gone (see the end).
    if (!exists) existing.close();

    std::string resolved = target;
    int errnum = 0;
    if (!replaceAny && !resolveLinks(target, resolved, errnum)) {
        error = systemErrorText(errnum);
        return false;
    }
    std::string temporary;
    FileDescriptor file(createTemporary(resolved, temporary, errnum));
    if (file.get() < 0) {
        error = systemErrorText(errnum);
        return false;
    }
    const TemporaryInProgress inProgress(temporary);
    const auto discard = [&](std::string text) {
        ::unlink(temporary.c_str());
        error = std::move(text);
        return false;
    };

    std::string failure;
    if (!writeThrough(file.get(), write, failure)) return discard(std::move(failure));
    // Complete: the file gets the target's owner and group where the process may give them
    // (root saving over a user's file), and its final mode.
    if (exists && (existingStatus.st_uid != ::geteuid() || existingStatus.st_gid != ::getegid())) {
        if (::fchown(file.get(), existingStatus.st_uid, existingStatus.st_gid) != 0)
            (void)::fchown(file.get(), static_cast<uid_t>(-1), existingStatus.st_gid);
    }
    const mode_t mode = exists ? (existingStatus.st_mode & 0777) : (0666 & ~currentUmask());
    if (::fchmod(file.get(), mode) != 0) return discard(systemErrorText(errno));
    if (!file.close()) return discard(systemErrorText(errno));
    if (::rename(temporary.c_str(), resolved.c_str()) != 0) return discard(systemErrorText(errno));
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

bool writeFileSafely(std::string_view path, ByteView bytes, std::string& error, LinkAtTarget links) {
    return writeFileSafely(
        path, [bytes](OutputSink& sink) { return sink.write(bytes); }, error, links);
}

}  // namespace vantrel::io
