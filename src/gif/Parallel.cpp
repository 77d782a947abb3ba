#include "gif/Parallel.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <thread>

#include "gif/LzwEncoder.h"

namespace vantrel::gif {

namespace {

// Beyond this many workers the composer's work goes no faster, while every thread
// started costs its start and the first use of its stack (about 0.4 ms of processor time
// each: the encoder's and the conversion's workspaces are new memory). Measured on
// 16 processors: thirty 144 x 144 frames take as long with four as with eight and about
// 2 to 4 ms less processor time; one 2560 x 1600 frame (its rows in five bands instead of
// nine) takes no longer either, as its encoding, on one thread, bounds it.
constexpr int kMaxSharedWorkers = 4;

// The number of hardware threads (at least 1), asked once.
int hardwareThreads() {
    // The library reads the system's list of processors on every call.
    static const int count = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return count;
}

// Starts run(arg) on a thread of its own. Not std::thread: that hands the new thread a
// heap block to free, which gives the thread a memory arena of its own (see WorkerPool).
bool startThread(pthread_t& thread, void* (*run)(void*), void* arg) {
    return ::pthread_create(&thread, nullptr, run, arg) == 0;
}

}  // namespace

void TaskQueue::push(std::function<void()>&& task) {
    if (m_size == m_ring.size()) {
        // Grown (on the poster's thread) to twice the room, the tasks kept in order.
        std::vector<std::function<void()>> grown(std::max<std::size_t>(16, 2 * m_ring.size()));
        for (std::size_t i = 0; i < m_size; ++i) grown[i] = std::move(m_ring[(m_first + i) % m_ring.size()]);
        m_ring.swap(grown);
        m_first = 0;
    }
    m_ring[(m_first + m_size) % m_ring.size()] = std::move(task);
    ++m_size;
}

std::function<void()> TaskQueue::pop() {
    std::function<void()> task = std::move(m_ring[m_first]);
    m_first = (m_first + 1) % m_ring.size();
    --m_size;
    return task;
}

void TaskQueue::dropLast() {
    m_ring[(m_first + m_size - 1) % m_ring.size()] = nullptr;
    --m_size;
}

int threadsFor(std::size_t items, std::size_t itemCost, std::size_t costPerThread) {
    if (items <= 1 || costPerThread == 0) return 1;
    const std::size_t worth = std::max<std::size_t>(1, items * itemCost / costPerThread);
    return static_cast<int>(std::min({worth, static_cast<std::size_t>(hardwareThreads()), items}));
}

WorkerPool::WorkerPool(int maxThreads) : m_maxThreads(std::max(0, maxThreads)) {
    try {
        m_threads.reserve(static_cast<std::size_t>(m_maxThreads));
    } catch (const std::bad_alloc&) {
        m_maxThreads = 0;  // the callers do all the work
    }
}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_startWake.notify_all();
    // Once the starter has ended, no more threads are added.
    if (m_starterRuns) ::pthread_join(m_starter, nullptr);
    for (const pthread_t thread : m_threads) ::pthread_join(thread, nullptr);
}

int WorkerPool::threadCount() const {
    return static_cast<int>(m_threads.size());
}

bool WorkerPool::post(std::function<void()> task) {
    std::unique_lock lock(m_mutex);
    try {
        m_tasks.push(std::move(task));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (m_idle > 0) m_wake.notify_one();
    // A thread more for each task that no waiting or coming thread will take.
    const int uncovered = static_cast<int>(m_tasks.size()) - m_idle - m_requested;
    if (uncovered > 0 && !m_cannotStart && threadCount() + m_requested < m_maxThreads) {
        if (!m_starterRuns) {
            const auto run = [](void* pool) -> void* {
                static_cast<WorkerPool*>(pool)->startThreads();
                return nullptr;
            };
            m_starterRuns = startThread(m_starter, run, this);
            if (!m_starterRuns) m_cannotStart = true;
        }
        if (m_starterRuns) {
            ++m_requested;
            m_startWake.notify_one();
        }
    }
    if (threadCount() > 0 || m_requested > 0) return true;
    m_tasks.dropLast();  // no thread at all to be had
    return false;
}

void WorkerPool::startThreads() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_startWake.wait(lock, [this] { return m_stopping || m_requested > 0; });
        if (m_stopping) return;
        // Started here rather than by the posters, which go on with their work meanwhile;
        // and by this one thread only, the one thread whose heap memory this takes. The
        // request still counts while the thread starts, so that posters meanwhile do not
        // ask for more than m_maxThreads in all.
        lock.unlock();
        const auto run = [](void* pool) -> void* {
            static_cast<WorkerPool*>(pool)->serve();
            return nullptr;
        };
        pthread_t thread{};
        const bool started = startThread(thread, run, this);
        lock.lock();
        if (started) {
            m_threads.push_back(thread);  // room for m_maxThreads was reserved
            --m_requested;
            continue;
        }
        m_cannotStart = true;  // no more to be had
        m_requested = 0;
        if (m_threads.empty()) {
            // Not one worker: the tasks posted meanwhile are done here.
            lock.unlock();
            serve();
            return;
        }
    }
}

void WorkerPool::serve() {
    // The tasks encode image after image (the frames of an animation): the encoder's
    // buffers stay on this thread for all of them.
    LzwEncoder::keepBuffersOnStack([](void* pool) { static_cast<WorkerPool*>(pool)->serveTasks(); }, this);
}

void WorkerPool::serveTasks() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_tasks.empty()) {
            if (m_stopping) return;
            ++m_idle;
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            --m_idle;
            continue;
        }
        std::function<void()> task = m_tasks.pop();
        lock.unlock();
        task();
        task = nullptr;  // whatever it holds goes before the next task
        lock.lock();
    }
}

namespace {

// What the caller and its helpers share while they run the parts of one job. Helpers
// hold it, so one that starts after the job is over still finds it; `work` is called
// only for parts taken, and none are left once the caller has returned.
struct PartsJob {
    const std::function<void(std::size_t)>* work = nullptr;
    std::size_t parts = 0;
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t done = 0;  // guarded by mutex

    void drain() {
        std::size_t count = 0;
        for (std::size_t part; (part = next.fetch_add(1, std::memory_order_relaxed)) < parts; ++count)
            (*work)(part);
        if (count == 0) return;
        bool all = false;
        {
            const std::lock_guard lock(mutex);
            done += count;
            all = done == parts;
        }
        if (all) finished.notify_all();
    }
};

}  // namespace

void WorkerPool::runParts(std::size_t parts, int helpers, const std::function<void(std::size_t)>& work) {
    const auto wanted =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(0, helpers)), parts > 0 ? parts - 1 : 0);
    std::shared_ptr<PartsJob> job;
    if (wanted > 0) {
        try {
            job = std::make_shared<PartsJob>();
        } catch (const std::bad_alloc&) {
        }
    }
    if (!job) {
        for (std::size_t part = 0; part < parts; ++part) work(part);
        return;
    }
    job->work = &work;
    job->parts = parts;
    for (std::size_t i = 0; i < wanted; ++i) {
        if (!post([job] { job->drain(); })) break;
    }
    job->drain();
    std::unique_lock lock(job->mutex);
    job->finished.wait(lock, [&] { return job->done == parts; });
}

void PoolHelpers::runParts(std::size_t parts, const std::function<void(std::size_t)>& work) {
    const std::size_t helpers = parts > 0 ? std::min<std::size_t>(parts - 1, m_pool.maxThreads()) : 0;
    m_pool.runParts(parts, static_cast<int>(helpers), work);
}

namespace {

std::atomic<WorkerPool*> g_sharedWorkers{nullptr};
// limitSharedWorkers()'s bound; negative: none beyond the default.
std::atomic<int> g_sharedWorkerLimit{-1};

WorkerPool* newSharedWorkers() {
    int threads = std::min(hardwareThreads() - 1, kMaxSharedWorkers);
    if (const int limit = g_sharedWorkerLimit.load(); limit >= 0) threads = std::min(threads, limit);
    return new (std::nothrow) WorkerPool(threads);
}

}  // namespace

void limitSharedWorkers(int maxThreads) {
    g_sharedWorkerLimit.store(std::max(0, maxThreads));
}

WorkerPool& sharedWorkers() {
    // Never ended, so that no thread pays for the ending of the others (see the header).
    static WorkerPool* const first = [] {
        WorkerPool* const pool = newSharedWorkers();
        g_sharedWorkers.store(pool);
        // A child made by fork() has none of the threads: it starts a pool of its own
        // (the copy of the old one, whose lock a worker may have held, is left alone).
        ::pthread_atfork(nullptr, nullptr, [] { g_sharedWorkers.store(newSharedWorkers()); });
        return pool;
    }();
    (void)first;
    WorkerPool* const pool = g_sharedWorkers.load();
    if (pool != nullptr) return *pool;
    // No memory even for the pool: one without threads, whose callers do all the work.
    static WorkerPool none(0);
    return none;
}

}  // namespace vantrel::gif
