#pragma once

// A file descriptor that closes itself, and a write that does not stop half way.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "io/Bytes.h"

namespace vantrel {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    // Gives up the descriptor without closing it.
    int release() { return std::exchange(m_fd, -1); }
    // Closes now; false (with errno set) when the close reports an error, as a write
    // that failed late does on some file systems.
    bool close() { return ::close(release()) == 0; }

private:
    int m_fd;
};

// Makes a descriptor opened with O_NONBLOCK (so that opening a pipe with no other end
// cannot hang) block again, so that writes wait for a slow reader instead of failing.
inline bool clearNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// ::write until all of `bytes` is written; 0, or the error number of the failure.
inline int writeAll(int fd, ByteView bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return EIO;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return 0;
}

}  // namespace vantrel
