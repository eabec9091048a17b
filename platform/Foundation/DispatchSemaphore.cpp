#include "DispatchSemaphore.h"

#include "Clock.h"

void DispatchSemaphore::signal() {
    value_.fetch_add(1);
    Clock::shared().notify();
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
    for (;;) {
        // The predicate only looks; the value is taken after the wait, and looked for again when
        // another thread took it first.
        bool available = clock.waitUntil([this] { return value_.load() > 0; }, deadline);
        if (available && tryTake()) return 0;
        if (!available && clock.now() >= deadline) return tryTake() ? 0 : 1;
    }
}
