/*
 * Holds threads on the clock while a switch is on, and balances each WorkTracker::begin made on
 * release with one end when the thread wakes.
 */
#include "HoldSwitch.h"

#include <limits>

#include "Clock.h"
#include "WorkTracker.h"

void HoldSwitch::letGoLocked(const void* who) {
    // The insert succeeds once per held waiter, so letGo followed by set(false) still begins only
    // once.
    if (held_.count(who) && letGo_.insert(who).second) WorkTracker::begin();
}

void HoldSwitch::set(bool on) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        on_ = on;
        if (!on)
            for (const void* who : held_) letGoLocked(who);
    }
    Clock::shared().notify();
}

void HoldSwitch::letGo(const void* who) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        letGoLocked(who);
    }
    Clock::shared().notify();
}

void HoldSwitch::waitWhileOn(const void* who, const std::function<bool()>& released) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // released runs under mutex_, so it must not call set or letGo.
        if (!on_ || released()) return;
        held_.insert(who);
    }
    Clock::shared().waitUntil([this, &released] { return !on_ || released(); }, std::numeric_limits<double>::infinity());
    std::lock_guard<std::mutex> lock(mutex_);
    held_.erase(who);
    if (letGo_.erase(who)) WorkTracker::end();
}
