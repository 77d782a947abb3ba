#include "platform/Aside.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/Runtime.h"

namespace vantrel::platform {

namespace {

// How often the waiting looks whether the work has ended or is no longer waited for.
constexpr int kPollMilliseconds = 15;

// The thread of one piece of work and what it left; the thread is joined when the last
// owner lets go (the waiting, or the end of the program's clean-up).
struct AsideWork {
    std::thread thread;
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    ~AsideWork() {
        if (thread.joinable()) thread.join();
    }
};

}  // namespace

bool awaitAside(std::function<void()> work, const std::function<bool()>& stopWaiting) {
    if (!QCoreApplication::instance()) {
        work();
        return true;
    }
    auto aside = std::make_shared<AsideWork>();
    auto task = std::make_shared<std::function<void()>>(std::move(work));
    try {
        // The thread holds the work and a pointer to its results, which outlive it.
        AsideWork* results = aside.get();
        aside->thread = std::thread([results, task] {
            try {
                (*task)();
            } catch (...) {
                results->failure = std::current_exception();
            }
            results->done.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        // No thread to be had (a limit of the system's): the work is done the classic way.
        (*task)();
        return true;
    }

    const auto ended = [&] { return aside->done.load(std::memory_order_acquire); };
    if (!ended() && !stopWaiting()) {
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(kPollMilliseconds);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (ended() || stopWaiting()) loop.quit();
        });
        poll.start();
        loop.exec();
    }
    if (!ended()) {
        // The end of the program waits for it; so does a test's reset, which drops the step.
        addCleanupStep([aside] {});
        return false;
    }
    aside->thread.join();
    if (aside->failure) std::rethrow_exception(aside->failure);
    return true;
}

}  // namespace vantrel::platform
