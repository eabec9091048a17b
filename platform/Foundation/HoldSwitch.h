#pragma once
// A test switch that holds threads at one point while it is on. A held thread waits on the
// clock and is no work in hand; once let go (the switch turned off, or that one thread let go
// by letGo) it counts as work in hand again from that moment, so that nobody takes the process
// for idle before it has run on.
#include <atomic>
#include <functional>
#include <mutex>
#include <set>

class HoldSwitch {
public:
    void set(bool on);
    bool on() const { return on_.load(); }
    // Waits while the switch is on, unless released() answers YES; who names the waiter for
    // letGo. Returns at once when the switch is off.
    void waitWhileOn(const void* who, const std::function<bool()>& released);
    // Lets one waiter go (call after making its released() answer YES).
    void letGo(const void* who);

private:
    void letGoLocked(const void* who);
    std::atomic<bool> on_{false};
    std::mutex mutex_;
    std::set<const void*> held_, letGo_;
};
