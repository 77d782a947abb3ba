#include "avatar/FramesLock.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace vantrel::avatar {

namespace {

// The user's own: a lock file that others could open could be held by them for ever.
constexpr mode_t kLockFileMode = 0600;

int openLockFile(std::string_view folder, int& error) {
    std::string path(folder);
    path += '/';
    path += kFramesLockFile;
    // Non-blocking, so that a pipe planted in its place cannot hold up the open.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                          kLockFileMode);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = EINVAL;
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

FramesLock::FramesLock(std::string_view folder) : m_file(openLockFile(folder, m_error)) {}

FramesLock::Attempt FramesLock::lock(int operation) {
    if (m_held) return Attempt::Held;
    if (m_file.get() < 0) return Attempt::Unusable;
    int result;
    do {
        result = ::flock(m_file.get(), operation);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        m_held = true;
        return Attempt::Held;
    }
    if (errno == EWOULDBLOCK) return Attempt::Busy;
    m_error = errno;
    return Attempt::Unusable;
}

FramesLock::Attempt FramesLock::tryTake() {
    return lock(LOCK_EX | LOCK_NB);
}

FramesLock::Attempt FramesLock::take() {
    return lock(LOCK_EX);
}

void FramesLock::release() {
    if (!m_held) return;
    ::flock(m_file.get(), LOCK_UN);
    m_held = false;
}

}  // namespace vantrel::avatar
