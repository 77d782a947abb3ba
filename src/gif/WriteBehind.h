#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gif/OrderedQueue.h"
#include "gif/OutputSink.h"

namespace vantrel::gif {

class WorkerPool;

// A sink that hands what it is given to `target` from a worker thread, in 64 KiB buffers
// and in order, while the caller goes on making the next bytes: a stream is made and
// written at the same time. Up to four full buffers wait in an OrderedQueue; a full queue
// holds the caller back. A stream shorter than one buffer is written by the caller, in
// finish(). Without a pool, or when no worker can be had, the caller writes.
//
// The worker never waits: it writes the buffers queued so far and returns, and the next
// buffer queued posts it again. A worker parked on the caller would hold a pool thread
// that the caller's other tasks (the encoding of the images) may need, and saves side by
// side would take every thread so. It takes no heap memory, so `target` must take none
// for writes of 64 KiB (io's file sink writes those straight through).
//
// The first failure ends the writing; later writes fail, and error() is the target's.
// `target` is touched by one thread at a time, and by the caller again only once finish()
// or a failed write has returned.
class WriteBehind final : public OutputSink {
public:
    WriteBehind(OutputSink& target, WorkerPool* pool);
    ~WriteBehind() override;
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    bool write(ByteView bytes) override;
    io::Error error() const override;

    // Writes out what is buffered and waits until all of it is written; false when any
    // of it failed.
    bool finish();

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;
    // Full buffers waiting for the worker; besides them one is being written and one filled.
    static constexpr std::size_t kBuffersWaiting = 4;
    static constexpr std::size_t kMaxBuffers = kBuffersWaiting + 2;
    using Buffer = std::array<std::uint8_t, kBufferSize>;
    struct Full {
        Buffer* buffer = nullptr;
        std::size_t size = 0;
    };

    bool failed();
    bool takeBuffer();
    bool handOver();
    bool writeHere(ByteView bytes);
    void writeOut();
    void waitForWriter();

    OutputSink& m_target;
    WorkerPool* const m_pool;
    std::vector<std::unique_ptr<Buffer>> m_owned;
    Buffer* m_current = nullptr;
    std::size_t m_used = 0;
    bool m_writerPosted = false;  // a writer was posted at least once
    bool m_direct = false;        // no worker to be had: the caller writes
    int m_errno = 0;              // the caller's own failure (no memory for a buffer)

    OrderedQueue<Full> m_queue;
    mutable std::mutex m_mutex;  // guards what follows, shared with the writer
    std::condition_variable m_changed;
    std::vector<Buffer*> m_free;
    bool m_failed = false;         // a write to the target failed
    bool m_writerRunning = false;  // a writer is posted or running; the only one
};

}  // namespace vantrel::gif
