#include "gif/FileIo.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>
#include <vector>

#include "gif/Parallel.h"
#include "gif/Texts.h"
#include "picture/FileDescriptor.h"

namespace vantrel::gif {

namespace {

// Symbolic links followed before giving up, as the kernel does for a path.
constexpr int kMaxLinkDepth = 40;

bool clearNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Writes to a file descriptor through buffers, so the small header blocks of the stream
// do not cost a system call each. With a pool, full buffers are written out by a worker
// while the caller goes on filling the next one: the stream is made and written at the
// same time, in the same order. The first failure ends the writing; later writes fail.
//
// The worker never waits: it writes the buffers handed over so far and returns, and the
// next buffer handed over posts it again. A worker parked on the caller would hold a pool
// thread that the caller's other tasks (the encoding of the images) may need, and saves
// side by side would take every thread so.
class FileSink final : public OutputSink {
public:
    FileSink(int fd, WorkerPool* pool) : m_fd(fd), m_pool(pool) {}

    ~FileSink() override { waitForWriter(); }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    bool write(ByteView bytes) override {
        while (!bytes.empty()) {
            if (failed()) return false;
            if (!m_current && !takeBuffer()) return false;
            const std::size_t part = std::min(bytes.size(), kBufferSize - m_used);
            std::memcpy(m_current->data() + m_used, bytes.data(), part);
            m_used += part;
            bytes = bytes.subspan(part);
            if (m_used == kBufferSize && !handOver(Writer::Start)) return false;
        }
        return true;
    }

    std::string errorText() const override { return m_error; }

    // True once a write has failed; errorText() then says why.
    bool failed() {
        if (m_error.empty()) {
            int errnum = 0;
            {
                const std::lock_guard lock(m_mutex);
                errnum = m_errno;
            }
            if (errnum == 0) return false;
            m_error = systemErrorText(errnum);
        }
        return true;
    }

    // Writes out what is buffered and waits until all of it is written.
    bool flush() {
        if (m_current && m_used > 0 && !handOver(m_writerPosted ? Writer::Start : Writer::NotNeeded))
            return false;
        waitForWriter();
        return !failed();
    }

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;
    static constexpr std::size_t kBuffers = 4;
    using Buffer = std::array<std::uint8_t, kBufferSize>;

    struct Full {
        Buffer* buffer;
        std::size_t size;
    };

    // A buffer to fill: a new one while there are fewer than the writer may hold, else
    // the next one the writer gives back.
    bool takeBuffer() {
        if (m_owned.size() < (m_pool != nullptr ? kBuffers : 1)) {
            try {
                m_owned.reserve(kBuffers);
                m_owned.push_back(std::unique_ptr<Buffer>(new Buffer));  // not cleared: filled before use
                m_current = m_owned.back().get();
                m_used = 0;
                return true;
            } catch (const std::bad_alloc&) {
                if (m_owned.empty()) {
                    m_error = systemErrorText(ENOMEM);
                    return false;
                }
            }
        }
        // Every buffer not free is handed over, so a writer is posted or running.
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_free.empty() || m_errno != 0; });
        if (m_free.empty()) return false;
        m_current = m_free.back();
        m_free.pop_back();
        m_used = 0;
        return true;
    }

    // Hands the current buffer to the writer, or writes it out now without one (and
    // keeps it to fill again). A stream that fits in one buffer needs no writer. Once a
    // writer was posted, every buffer goes the writer's way, behind those before it.
    enum class Writer { Start, NotNeeded };
    bool handOver(Writer writer) {
        if (m_pool != nullptr && !m_writerFailed && (writer == Writer::Start || m_writerPosted) &&
            reserveQueues()) {
            queueForWriter();
            return true;
        }
        const int errnum = writeAll(m_fd, ByteView(m_current->data(), m_used));
        m_used = 0;
        if (errnum == 0) return true;
        const std::lock_guard lock(m_mutex);
        m_errno = errnum;
        return false;
    }

    // Room for every buffer in either queue, so that the writer takes no memory.
    bool reserveQueues() {
        if (m_writerPosted) return true;
        try {
            m_free.reserve(kBuffers);
            m_full.reserve(kBuffers);
        } catch (const std::bad_alloc&) {
            m_writerFailed = true;
            return false;
        }
        return true;
    }

    void queueForWriter() {
        bool post = false;
        {
            const std::lock_guard lock(m_mutex);
            m_full.push_back(Full{m_current, m_used});  // room for all was reserved
            post = !m_writerRunning;
            m_writerRunning = true;
        }
        m_current = nullptr;
        m_used = 0;
        if (!post) return;  // the running writer takes this buffer too
        if (m_pool->post([this] { writeOut(); })) {
            m_writerPosted = true;
            return;
        }
        // No worker to be had: as no writer was running, this buffer is the only one
        // queued. It is written here, and so is the rest of the stream.
        m_writerFailed = true;
        writeOut();
    }

    // The writer: the full buffers queued, in order, until there are none. Takes no
    // memory and never waits for the caller.
    void writeOut() {
        std::unique_lock lock(m_mutex);
        while (!m_full.empty()) {
            const Full full = m_full.front();
            const bool skip = m_errno != 0;  // after a failure nothing more is written
            lock.unlock();
            const int errnum = skip ? 0 : writeAll(m_fd, ByteView(full.buffer->data(), full.size));
            lock.lock();
            m_full.erase(m_full.begin());
            m_free.push_back(full.buffer);
            if (errnum != 0) m_errno = errnum;
            m_changed.notify_all();
        }
        m_writerRunning = false;
        m_changed.notify_all();  // under the lock: the sink may go once it is released
    }

    void waitForWriter() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_writerRunning && m_full.empty(); });
    }

    const int m_fd;
    WorkerPool* const m_pool;
    std::vector<std::unique_ptr<Buffer>> m_owned;
    Buffer* m_current = nullptr;
    std::size_t m_used = 0;
    bool m_writerPosted = false;  // a writer was posted at least once
    bool m_writerFailed = false;  // no writer can be had: the caller writes
    std::string m_error;

    std::mutex m_mutex;  // guards what follows, shared with the writer
    std::condition_variable m_changed;
    std::vector<Buffer*> m_free;
    std::vector<Full> m_full;
    int m_errno = 0;
    bool m_writerRunning = false;  // a writer is posted or running; the only one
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

std::string writeErrorText(FileSink& sink) {
    sink.failed();  // a failure the writer met and nobody has asked about yet
    const std::string text = sink.errorText();
    return text.empty() ? kUnknownError : text;
}

// An existing target that is no regular file: a device or a pipe takes the stream itself.
bool writeDirectly(FileDescriptor& file, const std::function<bool(OutputSink&)>& write, WorkerPool* pool,
                   std::string& error) {
    if (!clearNonBlocking(file.get())) {
        error = systemErrorText(errno);
        return false;
    }
    FileSink sink(file.get(), pool);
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

namespace {

// A large file is read in pieces of this size side by side, by the pool's workers and
// the caller: the copying and the setting up of the block's memory, which is most of
// the time a read takes, run on several processors at once.
constexpr std::size_t kReadPieceBytes = std::size_t{1} << 20;

struct PieceRead {
    std::size_t got = 0;
    int errnum = 0;
};

// Reads [0, length) of a regular file into `block` in pieces; the size read (shorter
// when the file ended early), or false with `errnum` set.
bool readInPieces(int fd, std::uint8_t* block, std::size_t length, WorkerPool& pool, std::size_t& size,
                  int& errnum) {
    const std::size_t pieces = (length + kReadPieceBytes - 1) / kReadPieceBytes;
    std::vector<PieceRead> reads;
    try {
        reads.resize(pieces);
    } catch (const std::bad_alloc&) {
        errnum = ENOMEM;
        return false;
    }
    const int helpers = static_cast<int>(std::min<std::size_t>(pieces - 1, pool.maxThreads()));
    pool.runParts(pieces, helpers, [&](std::size_t piece) {
        const std::size_t from = piece * kReadPieceBytes;
        const std::size_t want = std::min(kReadPieceBytes, length - from);
        PieceRead& read = reads[piece];
        while (read.got < want) {
            const ssize_t got =
                ::pread(fd, block + from + read.got, want - read.got, static_cast<off_t>(from + read.got));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) read.errnum = errno;
            if (got <= 0) break;
            read.got += static_cast<std::size_t>(got);
        }
    });
    // As one read from the start would have gone: up to the first failure or early end.
    size = length;
    for (std::size_t piece = 0; piece < pieces; ++piece) {
        if (reads[piece].errnum != 0) {
            errnum = reads[piece].errnum;
            return false;
        }
        const std::size_t want = std::min(kReadPieceBytes, length - piece * kReadPieceBytes);
        if (reads[piece].got < want) {
            size = piece * kReadPieceBytes + reads[piece].got;
            break;
        }
    }
    return true;
}

}  // namespace

bool readPictureFile(std::string_view path, FileContents& contents, std::string& error, WorkerPool* pool) {
    // A block from an earlier read may serve again (see FileContents).
    std::unique_ptr<std::uint8_t, FileContents::Free> spare = std::move(contents.m_data);
    const std::size_t spareCapacity = spare ? contents.m_capacity : 0;
    contents.release();
    const std::string name(untilZero(path));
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
    if (regular && pool != nullptr && length >= 2 * kReadPieceBytes) {
        int errnum = 0;
        if (!readInPieces(file.get(), block.get(), length, *pool, size, errnum)) {
            error = errnum == ENOMEM ? kReadMemoryError : systemErrorText(errnum);
            return false;
        }
    } else {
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
    }
    contents.m_data = std::move(block);
    contents.m_size = size;
    contents.m_capacity = capacity;
    return true;
}

bool writeFileSafely(std::string_view path, const std::function<bool(OutputSink&)>& write, std::string& error,
                     WorkerPool* pool) {
    const std::string target(untilZero(path));
    if (target.empty()) {
        error = systemErrorText(ENOENT);
        return false;
    }
    if (target.ends_with('/')) {
        error = systemErrorText(EISDIR);
        return false;
    }

    // An existing target must be writable, as a plain create would find it; opening
    // without truncating leaves its contents alone. It stays open until it has been
    // replaced (see the end).
    bool exists = false;
    mode_t mode = 0;
    FileDescriptor existing(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (existing.get() >= 0) {
        struct stat status {};
        if (::fstat(existing.get(), &status) != 0) {
            error = systemErrorText(errno);
            return false;
        }
        if (!S_ISREG(status.st_mode)) return writeDirectly(existing, write, pool, error);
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

    FileSink sink(file.get(), pool);
    if (!write(sink) || !sink.flush()) return discard(writeErrorText(sink));
    if (!file.close()) return discard(systemErrorText(errno));
    if (::rename(temporary.c_str(), resolved.c_str()) != 0) return discard(systemErrorText(errno));
    // The replaced file's memory goes back to the system when its last descriptor, this
    // one, is closed: many pages for a large file, and a while to wait, which a worker
    // does instead of the caller.
    if (existing.get() >= 0 && pool != nullptr) {
        const int old = existing.release();
        if (!pool->post([old] { ::close(old); })) ::close(old);
    }
    return true;
}

}  // namespace vantrel::gif
