#pragma once

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "io/Helpers.h"

namespace vantrel::gif {

// Worker threads for the composer's independent pieces of work: the conversions of the
// frames of an animation, the bands of rows of a large frame, the LZW data of the images.
// Results never depend on how the work is spread: every piece writes only its own output,
// and outputs are put together in a fixed order.

// How many threads `items` pieces of `itemCost` units each are worth, when a thread pays
// for itself from `costPerThread` units on: 1 below that, at most the hardware threads
// and never more than `items`.
int threadsFor(std::size_t items, std::size_t itemCost, std::size_t costPerThread);

// Posted tasks, first in, first out: grown by the posters only, while taking one frees
// nothing, so that the workers stay off the heap (see WorkerPool).
class TaskQueue {
public:
    void push(std::function<void()>&& task);  // throws std::bad_alloc
    std::function<void()> pop();              // the oldest; not when empty
    void dropLast();                          // the one just pushed
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

private:
    std::vector<std::function<void()>> m_ring;  // task i at (m_first + i) % size
    std::size_t m_first = 0;
    std::size_t m_size = 0;
};

// Threads that take posted tasks first come, first served, up to `maxThreads` of them,
// started as tasks find every thread busy; they live until the pool goes. One more
// thread, made at the first need, only starts them, so posters do not wait for threads
// to start. Any thread may post. A task must not wait for other tasks, nor for its
// poster: posters wait for their tasks, and with all threads held by waiting tasks the
// tasks queued behind them would never run. Tasks should take no heap memory nor give
// any back: every thread that does either gets a memory arena of its own, whose set-up
// and trimming stall all the process's threads. A task that holds at most two pointers
// (or other plain values in 16 bytes) is kept without heap memory.
class WorkerPool {
public:
    explicit WorkerPool(int maxThreads);
    ~WorkerPool();  // lets every posted task finish, then ends the threads
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int maxThreads() const { return m_maxThreads; }

    // Hands `task` to a worker. False when no worker can be had (no thread could be
    // started, or no memory): the caller then does the work itself. `task` must not throw.
    bool post(std::function<void()> task);

    // Calls work(part) for every part in [0, parts), on the calling thread and up to
    // `helpers` workers, and returns when every call has returned. Helpers that start
    // late, behind other tasks, find the parts taken; the caller never waits for them.
    // Never throws; `work` must not throw.
    void runParts(std::size_t parts, int helpers, const std::function<void(std::size_t part)>& work);

private:
    void serve();
    void serveTasks();
    void startThreads();
    int threadCount() const;  // with m_mutex held

    int m_maxThreads;  // set once
    std::mutex m_mutex;
    std::condition_variable m_wake;       // workers wait for tasks here
    std::condition_variable m_startWake;  // the starter waits for requests here
    TaskQueue m_tasks;
    pthread_t m_starter{};  // starts the workers
    bool m_starterRuns = false;
    std::vector<pthread_t> m_threads;  // the workers
    int m_idle = 0;
    int m_requested = 0;         // threads the starter is to start
    bool m_cannotStart = false;  // a thread could not be started: no more are tried
    bool m_stopping = false;
};

// A pool lent to io (large reads in pieces, the close of a replaced file): its workers and
// the caller run the parts.
class PoolHelpers final : public io::Helpers {
public:
    explicit PoolHelpers(WorkerPool& pool) : m_pool(pool) {}
    void runParts(std::size_t parts, const std::function<void(std::size_t)>& work) override;
    bool post(std::function<void()> task) override { return m_pool.post(std::move(task)); }

private:
    WorkerPool& m_pool;
};

// The process's pool (one thread fewer than the hardware has, at most four), made at its
// first use and never ended: its idle threads cost nothing until the process exits, while
// ending a thread makes the kernel stall every other thread of the process (the stack it
// gives back must leave every processor's address cache). A child made by fork() gets a
// pool of its own.
WorkerPool& sharedWorkers();

// Bounds the threads of the process's pool when called before its first use (later calls
// change nothing). A program that keeps the processors busy with threads of its own, one
// animation each, sets 0: every piece of work is then done by the thread that asks for it,
// with no hand-over and no more threads than processors.
void limitSharedWorkers(int maxThreads);

}  // namespace vantrel::gif
