#include "gif/WriteBehind.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "gif/Parallel.h"
#include "io/SystemError.h"

namespace vantrel::gif {

WriteBehind::WriteBehind(OutputSink& target, WorkerPool* pool)
    : m_target(target), m_pool(pool), m_queue(kBuffersWaiting, 0) {
    m_owned.reserve(kMaxBuffers);
    m_free.reserve(kMaxBuffers);
}

WriteBehind::~WriteBehind() {
    waitForWriter();
}

bool WriteBehind::write(ByteView bytes) {
    while (!bytes.empty()) {
        if (failed()) return false;
        if (!m_current && !takeBuffer()) return false;
        const std::size_t part = std::min(bytes.size(), kBufferSize - m_used);
        std::memcpy(m_current->data() + m_used, bytes.data(), part);
        m_used += part;
        bytes = bytes.subspan(part);
        if (m_used == kBufferSize && !handOver()) return false;
    }
    return true;
}

io::Error WriteBehind::error() const {
    return m_errno == 0 ? m_target.error() : io::Error::system(m_errno);
}

bool WriteBehind::finish() {
    if (failed()) return false;
    if (m_current && m_used > 0) {
        // A stream that fits in one buffer needs no writer; once one was posted, every
        // buffer goes its way, behind those before it.
        if (m_writerPosted && !m_direct) {
            if (!handOver()) return false;
        } else if (!writeHere(ByteView(m_current->data(), m_used))) {
            return false;
        }
    }
    waitForWriter();
    return !failed();
}

// True once a write has failed; the writer is idle then, so the target may be asked why.
bool WriteBehind::failed() {
    if (m_errno != 0) return true;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_failed) return false;
    }
    waitForWriter();
    return true;
}

// A buffer to fill: one the writer gave back, else a new one (there are never more than
// kMaxBuffers: the others are queued, being written or free).
bool WriteBehind::takeBuffer() {
    {
        const std::lock_guard lock(m_mutex);
        if (!m_free.empty()) {
            m_current = m_free.back();
            m_free.pop_back();
            m_used = 0;
            return true;
        }
    }
    try {
        m_owned.push_back(std::unique_ptr<Buffer>(new Buffer));  // not cleared: filled before use
        m_current = m_owned.back().get();
        m_used = 0;
        return true;
    } catch (const std::bad_alloc&) {
    }
    if (m_owned.empty()) {
        m_errno = ENOMEM;
        return false;
    }
    // Every buffer is queued or being written: the next one given back will do.
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_free.empty() || m_failed; });
    if (m_free.empty()) return false;
    m_current = m_free.back();
    m_free.pop_back();
    m_used = 0;
    return true;
}

bool WriteBehind::writeHere(ByteView bytes) {
    m_used = 0;
    if (m_target.write(bytes)) return true;
    const std::lock_guard lock(m_mutex);
    m_failed = true;
    return false;
}

// Queues the current buffer for the writer (waiting while the queue is full), or writes
// it out now when there is no writer to be had, keeping it to fill again.
bool WriteBehind::handOver() {
    if (m_pool == nullptr || m_direct) return writeHere(ByteView(m_current->data(), m_used));
    m_queue.push(m_queue.admit(0), Full{m_current, m_used});
    m_current = nullptr;
    m_used = 0;
    bool post = false;
    {
        const std::lock_guard lock(m_mutex);
        post = !m_writerRunning;
        m_writerRunning = true;
    }
    if (!post) return true;  // the running writer takes this buffer too
    bool posted = false;
    try {
        posted = m_pool->post([this] { writeOut(); });
    } catch (const std::bad_alloc&) {
    }
    if (posted) {
        m_writerPosted = true;
        return true;
    }
    // No worker to be had: as no writer was running, what is queued is written here, and
    // so is the rest of the stream.
    m_direct = true;
    writeOut();
    return !failed();
}

// The writer: the buffers queued, in order, until there are none. Takes no memory and
// never waits for the caller.
void WriteBehind::writeOut() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        const std::optional<Full> full = m_queue.tryTake();
        if (!full) break;
        const bool skip = m_failed;  // after a failure nothing more is written
        lock.unlock();
        const bool written = skip || m_target.write(ByteView(full->buffer->data(), full->size));
        lock.lock();
        if (!written) m_failed = true;
        m_free.push_back(full->buffer);  // room for every buffer was reserved
        m_changed.notify_all();
    }
    m_writerRunning = false;
    m_changed.notify_all();  // under the lock: the sink may go once it is released
}

void WriteBehind::waitForWriter() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_writerRunning; });
}

}  // namespace vantrel::gif
