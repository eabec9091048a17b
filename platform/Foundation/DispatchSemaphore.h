#pragma once
// Counting semaphores (dispatch_semaphore_t). Waits go through the process clock, so a bounded
// wait ends on the manual clock as well.
#include <atomic>
#include <limits>
#include <memory>
#include <mutex>

#include "NSObject.h"

class DispatchSemaphore : public NSObject {
public:
    explicit DispatchSemaphore(long value) : value_(value) {}
    static std::shared_ptr<DispatchSemaphore> create(long value) { return std::make_shared<DispatchSemaphore>(value); }

    // Adds one; a waiting thread takes it.
    void signal();
    // Takes one, waiting up to timeout seconds of the clock (infinity: for ever). Returns 0 when
    // it took one, non-zero when the time ran out first.
    long wait(double timeout = kForever);

    static constexpr double kForever = std::numeric_limits<double>::infinity();
    std::string className() const override { return "OS_dispatch_semaphore"; }

private:
    bool tryTake();
    void wokeUp();
    std::atomic<long> value_;
    // The threads waiting, and the signals handed on to them not yet taken up: a signal counts
    // the thread it wakes as work at once, so the process never looks idle between the signal
    // and the waiter running again.
    std::mutex mutex_;
    long waiters_ = 0;
    long handedOn_ = 0;
};

using dispatch_semaphore_t = std::shared_ptr<DispatchSemaphore>;
inline constexpr double DISPATCH_TIME_FOREVER = DispatchSemaphore::kForever;
inline dispatch_semaphore_t dispatch_semaphore_create(long value) { return DispatchSemaphore::create(value); }
inline void dispatch_semaphore_signal(const dispatch_semaphore_t& semaphore) { semaphore->signal(); }
// The timeout is in seconds from now (DISPATCH_TIME_FOREVER for no bound).
inline long dispatch_semaphore_wait(const dispatch_semaphore_t& semaphore, double timeout) {
    return semaphore->wait(timeout);
}
