#include "io/SafeWrite.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "io/FileDescriptor.h"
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
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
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

// A new file beside the target, created exclusively with mode 0666, which the umask
// (and a default ACL of the folder) reduces as for any new file. How the temporary file
// is named and opened is decided here alone.
int createTemporary(const std::string& target, std::string& name, int& errnum) {
    const std::string folder = folderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + "/.vantrel-" + randomSuffix() + ".tmp";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    errnum = errno;
    return -1;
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
                     Helpers* helpers) {
    const std::string target(path.substr(0, path.find('\0')));
    if (target.empty()) {
        error = systemErrorText(ENOENT);
        return false;
    }
    if (target.ends_with('/')) {
        error = systemErrorText(EISDIR);
        return false;
    }

    // An existing target must be writable, as a plain create would find it; opening
    // without truncating leaves its contents alone.
    bool exists = false;
    mode_t mode = 0;
    FileDescriptor existing(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (existing.get() >= 0) {
        struct stat status {};
        if (::fstat(existing.get(), &status) != 0) {
            error = systemErrorText(errno);
            return false;
        }
        if (!S_ISREG(status.st_mode)) return writeDirectly(existing, write, error);
        exists = true;
        mode = status.st_mode & 0777;
    } else if (errno != ENOENT) {
        error = systemErrorText(errno);
        return false;
    }

    std::string resolved;
    int errnum = 0;
    if (!resolveLinks(target, resolved, errnum)) {
        error = systemErrorText(errnum);
        return false;
    }
    std::string temporary;
    FileDescriptor file(createTemporary(resolved, temporary, errnum));
    if (file.get() < 0) {
        error = systemErrorText(errnum);
        return false;
    }
    const auto discard = [&](std::string text) {
        ::unlink(temporary.c_str());
        error = std::move(text);
        return false;
    };
    if (exists && ::fchmod(file.get(), mode) != 0) return discard(systemErrorText(errno));

    std::string failure;
    if (!writeThrough(file.get(), write, failure)) return discard(std::move(failure));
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

bool writeFileSafely(std::string_view path, ByteView bytes, std::string& error) {
    return writeFileSafely(
        path, [bytes](OutputSink& sink) { return sink.write(bytes); }, error);
}

}  // namespace vantrel::io
