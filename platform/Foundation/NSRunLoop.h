#pragma once
// The main run loop (timers, delayed performs with cancelling, blocks posted from any thread)
// and a run loop per other thread for the delayed performs made there.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "NSObject.h"

class NSRunLoop : public NSObject {
public:
    static std::shared_ptr<NSRunLoop> main();
    static std::shared_ptr<NSRunLoop> current();
    static void wakeMain();

    // Runs block on this loop's thread, after the blocks posted before it. Any thread.
    void post(std::function<void()> block);
    // A timer on the process clock; returns its number for cancelTimer.
    uint64_t addTimer(double delay, std::function<void()> block);
    void cancelTimer(uint64_t timer);
    void performAfterDelay(id target, const std::string& selector, id argument, double delay);
    void cancelPerforms(NSObject* target, const std::string* selector, NSObject* argument, bool matchArgument);

    // Runs what is due: posted blocks, then timers whose time has come. Waits up to maxWait
    // seconds of real time for something to do when nothing is due. Returns whether it ran
    // anything.
    bool runOnce(double maxWait);
    // Runs until stop() (the app's main loop).
    void run();
    void stop();
    bool isStopped() const { return stopped_; }
    // Main loop: runs until no block is posted, no timer is due and no queue has work in hand
    // (see WorkTracker). Gives up after realTimeout seconds of real time; returns whether idle.
    bool runUntilIdle(double realTimeout = 60);
    // Manual clock: moves the clock forward by seconds, stopping at every timer and every
    // waiting thread's deadline on the way and running until idle at each.
    void advanceClock(double seconds, double realTimeout = 60);
    double nextTimerTime();   // infinity when there is none

    // The longest block or timer the main loop ran since the last reset, in microseconds of
    // real time (for benchmarks and tests).
    static long long longestMainBlockMicroseconds();
    static void resetLongestMainBlock();

    std::string className() const override { return "NSRunLoop"; }

private:
    struct Timer {
        double fireAt;
        std::function<void()> block;
        NSObject* target = nullptr;
        std::string selector;
        id argument;
    };
    bool runDue();
    void runTimed(const std::function<void()>& block);
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> posted_;
    std::multimap<std::pair<double, uint64_t>, Timer> timers_;
    uint64_t nextTimer_ = 1;
    bool stopped_ = false;
};
