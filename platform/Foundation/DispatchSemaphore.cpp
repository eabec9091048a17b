#include "DispatchSemaphore.h"

#include "Clock.h"
#include "WorkTracker.h"

void DispatchSemaphore::signal() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        value_.fetch_add(1);
        if (waiters_ > handedOn_) {
            ++handedOn_;
            WorkTracker::begin();
        }
    }
    Clock::shared().notify();
}

// A waiter runs again: it takes up a signal handed on to it, if any.
void DispatchSemaphore::wokeUp() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (handedOn_ > 0) {
        --handedOn_;
        WorkTracker::end();
    }
}

bool DispatchSemaphore::tryTake() {
    long value = value_.load();
    while (value > 0)
        if (value_.compare_exchange_weak(value, value - 1)) return true;
    return false;
}

long DispatchSemaphore::wait(double timeout) {
    if (tryTake()) return 0;
    Clock& clock = Clock::shared();
    double deadline = timeout == kForever ? kForever : clock.now() + (timeout > 0 ? timeout : 0);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++waiters_;
    }
    long result = 1;
    for (;;) {
        // The predicate only looks; the value is taken after the wait, and looked for again when
        // another thread took it first.
        bool available = clock.waitUntil([this] { return value_.load() > 0; }, deadline);
        wokeUp();
        if (available && tryTake()) {
            result = 0;
            break;
        }
        if (!available && clock.now() >= deadline) {
            result = tryTake() ? 0 : 1;
            break;
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    --waiters_;
    return result;
}
