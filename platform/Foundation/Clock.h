#pragma once
// The one clock of the process. The app runs on the real clock; tests and the scripted driver
// install a manual clock that only moves when they advance it, so no delay of the system costs
// real time. Threads that wait on the clock (sleeps, bounded waits) go through it.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>

class Clock {
public:
    static Clock& shared();
    // Replaces the process clock with a manual one starting at 0 (call before any thread starts).
    static void useManualClock();
    static bool isManual();

    double now();        // seconds, monotonic
    double wallTime();   // seconds since 1970
    // Blocks the calling thread for that many seconds of the clock.
    void sleepFor(double seconds);
    // Blocks until predicate() holds or the clock reaches deadline (a time of now()). The
    // predicate is checked under the clock's lock; whoever changes what it reads calls notify().
    // Returns the predicate's last answer. On the manual clock the main thread is the one that
    // moves the clock: while it waits and nothing else is in hand, it moves the clock itself to
    // the first deadline ahead, so that a wait of the main thread never hangs the process.
    bool waitUntil(const std::function<bool()>& predicate, double deadline);
    void notify();

    // Manual clock only.
    void advanceTo(double time);
    std::optional<double> nextWaitDeadline();   // earliest deadline of a waiting thread

private:
    Clock() = default;
    bool mainThreadWait(std::unique_lock<std::mutex>& lock, const std::function<bool()>& predicate, double deadline);
    bool manual_ = false;
    std::atomic<double> manualNow_{0};
    double wallOffset_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::multiset<double>* deadlines_ = nullptr;
};
