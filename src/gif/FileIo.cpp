#include "gif/FileIo.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

namespace vantrel::gif {

namespace {

constexpr std::size_t kMaxErrorBytes = 255;
constexpr const char* kReadMemoryError = "为读取文件分配内存失败";
constexpr const char* kUnknownError = "未知错误";

// Symbolic links followed before giving up, as the kernel does for a path.
constexpr int kMaxLinkDepth = 40;

// Texts are zero-terminated in the interface: only the bytes before a zero count.
std::string untilZero(std::string_view text) {
    return std::string(text.substr(0, text.find('\0')));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now; false (with errno set) when the close reports an error.
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool clearNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Writes to a file descriptor through a buffer, so the small header blocks of the
// stream do not cost a system call each.
class FileSink final : public OutputSink {
public:
    explicit FileSink(int fd) : m_fd(fd), m_buffer(kBufferSize) {}

    bool write(ByteView bytes) override {
        if (m_failed) return false;
        // Whatever is buffered goes first: large pieces are written past the buffer.
        const bool large = bytes.size() >= m_buffer.size() / 2;
        if ((large || m_used + bytes.size() > m_buffer.size()) && !flush()) return false;
        if (large) return writeAll(bytes);
        std::memcpy(m_buffer.data() + m_used, bytes.data(), bytes.size());
        m_used += bytes.size();
        return true;
    }

    std::string errorText() const override { return m_error; }

    bool flush() {
        if (m_failed) return false;
        const std::size_t used = m_used;
        m_used = 0;
        return writeAll(ByteView(m_buffer.data(), used));
    }

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    bool writeAll(ByteView bytes) {
        while (!bytes.empty()) {
            const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR) continue;
                return fail(errno);
            }
            if (written == 0) return fail(EIO);
            bytes = bytes.subspan(static_cast<std::size_t>(written));
        }
        return true;
    }

    bool fail(int errnum) {
        m_failed = true;
        m_error = systemErrorText(errnum);
        return false;
    }

    int m_fd;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_used = 0;
    bool m_failed = false;
    std::string m_error;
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
// (and a default ACL of the folder) reduces as for any new file.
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

std::string writeErrorText(const FileSink& sink) {
    const std::string text = sink.errorText();
    return text.empty() ? kUnknownError : text;
}

// An existing target that is no regular file: a device or a pipe takes the stream itself.
bool writeDirectly(FileDescriptor& file, const std::function<bool(OutputSink&)>& write, std::string& error) {
    if (!clearNonBlocking(file.get())) {
        error = systemErrorText(errno);
        return false;
    }
    FileSink sink(file.get());
    if (!write(sink) || !sink.flush()) {
        error = writeErrorText(sink);
        return false;
    }
    if (!file.close()) {
        error = systemErrorText(errno);
        return false;
    }
    return true;
}

}  // namespace

std::string systemErrorText(int errnum) {
    std::string text = std::strerror(errnum);
    if (text.size() > kMaxErrorBytes) text.resize(kMaxErrorBytes);
    return text;
}

bool readPictureFile(std::string_view path, FileContents& contents, std::string& error) {
    // A block from an earlier read may serve again (see FileContents).
    std::unique_ptr<std::uint8_t, FileContents::Free> spare = std::move(contents.m_data);
    const std::size_t spareCapacity = spare ? contents.m_capacity : 0;
    contents.release();
    const std::string name = untilZero(path);
    // Not blocking at open: a pipe without a writer reads as empty instead of waiting.
    FileDescriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !clearNonBlocking(file.get())) {
        error = systemErrorText(errno);
        return false;
    }

    const bool regular = S_ISREG(status.st_mode);
    if (regular && static_cast<std::uint64_t>(status.st_size) > kMaxPictureFileBytes) {
        error = kReadMemoryError;
        return false;
    }
    // A regular file is read at its length now; a stream grows its block as it goes.
    std::size_t capacity = regular ? static_cast<std::size_t>(status.st_size) : 64 * 1024;
    std::unique_ptr<std::uint8_t, FileContents::Free> block;
    if (spare && spareCapacity >= capacity && spareCapacity / 2 <= capacity) {
        block = std::move(spare);
        capacity = spareCapacity;
    } else {
        spare.reset();
        block.reset(static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(capacity, 1))));
    }
    if (!block) {
        error = kReadMemoryError;
        return false;
    }
    // A regular file ends at its length when opened, even in a larger block.
    const std::size_t length = regular ? static_cast<std::size_t>(status.st_size) : 0;
    std::size_t size = 0;
    for (;;) {
        if (regular && size == length) break;
        if (size == capacity) {
            if (capacity > kMaxPictureFileBytes) {
                error = kReadMemoryError;
                return false;
            }
            const std::size_t grown = std::min<std::size_t>(capacity * 2, kMaxPictureFileBytes + 1);
            auto* larger = static_cast<std::uint8_t*>(std::realloc(block.get(), grown));
            if (!larger) {
                error = kReadMemoryError;
                return false;
            }
            block.release();
            block.reset(larger);
            capacity = grown;
        }
        const std::size_t room = (regular ? length : capacity) - size;
        const ssize_t got = ::read(file.get(), block.get() + size, room);
        if (got < 0) {
            if (errno == EINTR) continue;
            error = systemErrorText(errno);
            return false;
        }
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    contents.m_data = std::move(block);
    contents.m_size = size;
    contents.m_capacity = capacity;
    return true;
}

bool writeFileSafely(std::string_view path, const std::function<bool(OutputSink&)>& write,
                     std::string& error) {
    const std::string target = untilZero(path);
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
    {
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

    FileSink sink(file.get());
    if (!write(sink) || !sink.flush()) return discard(writeErrorText(sink));
    if (!file.close()) return discard(systemErrorText(errno));
    if (::rename(temporary.c_str(), resolved.c_str()) != 0) return discard(systemErrorText(errno));
    return true;
}

}  // namespace vantrel::gif
