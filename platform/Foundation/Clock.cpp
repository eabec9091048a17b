#include "Clock.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "NSRunLoop.h"
#include "NSThread.h"
#include "SerialQueueBacklog.h"
#include "WorkTracker.h"

Clock& Clock::shared() {
    // Never destroyed: a thread may still wait on it when the process exits, and destroying a
    // condition variable with a waiter blocks the exit for ever.
    static Clock* clock = new Clock();
    return *clock;
}

void Clock::useManualClock() {
    Clock& c = shared();
    std::lock_guard<std::mutex> lock(c.mutex_);
    c.manual_ = true;
    c.manualNow_ = 0;
    c.wallOffset_ = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    if (!c.deadlines_) c.deadlines_ = new std::multiset<double>();
}

bool Clock::isManual() { return shared().manual_; }

double Clock::now() {
    if (manual_) return manualNow_.load();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Clock::wallTime() {
    if (manual_) return wallOffset_ + now();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void Clock::sleepFor(double seconds) {
    if (!(seconds > 0)) return;
    if (!manual_) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        return;
    }
    waitUntil([] { return false; }, now() + seconds);
}

bool Clock::waitUntil(const std::function<bool()>& predicate, double deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (predicate()) return true;
    if (!manual_) {
        auto realNow = std::chrono::steady_clock::now();
        double left = deadline - std::chrono::duration<double>(realNow.time_since_epoch()).count();
        if (std::isinf(deadline)) {
            changed_.wait(lock, predicate);
            return true;
        }
        if (left <= 0) return predicate();
        return changed_.wait_for(lock, std::chrono::duration<double>(left), predicate);
    }
    if (manualNow_ >= deadline) return predicate();
    if (NSThread::isMainThread()) return mainThreadWait(lock, predicate, deadline);
    auto entry = deadlines_->insert(deadline);
    WorkTracker::waitingForClock(true);
    SerialQueueBacklog::callingThreadWaitsForClock(true);
    Clock* self = this;
    changed_.wait(lock, [&] { return predicate() || self->manualNow_.load() >= deadline; });
    deadlines_->erase(entry);
    SerialQueueBacklog::callingThreadWaitsForClock(false);
    WorkTracker::waitingForClock(false);
    return predicate();
}

bool Clock::mainThreadWait(std::unique_lock<std::mutex>& lock, const std::function<bool()>& predicate, double deadline) {
    for (;;) {
        if (predicate()) return true;
        double now = manualNow_.load();
        if (now >= deadline) return predicate();
        // The waiting threads mark their deadlines and leave the work count under this lock, so
        // the two agree here.
        if (WorkTracker::idleExceptCallingThread()) {
            double next = deadline;
            if (!deadlines_->empty() && *deadlines_->begin() < next) next = *deadlines_->begin();
            if (next > now && !std::isinf(next)) {
                manualNow_ = next;
                changed_.notify_all();
            }
        }
        changed_.wait_for(lock, std::chrono::milliseconds(2));
    }
}

void Clock::notify() {
    { std::lock_guard<std::mutex> lock(mutex_); }
    changed_.notify_all();
}

void Clock::advanceTo(double time) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (time > manualNow_) manualNow_ = time;
    }
    changed_.notify_all();
    NSRunLoop::wakeMain();
}

std::optional<double> Clock::nextWaitDeadline() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!deadlines_ || deadlines_->empty()) return std::nullopt;
    return *deadlines_->begin();
}
