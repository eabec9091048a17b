/*
 * Keeps posted blocks in arrival order and timers sorted by due time, both under mutex_, and runs
 * them on the thread that drives the loop. Each addition signals wake_, which ends the waits in
 * runOnce and runUntilIdle. runDue does the work and calls blocks with the mutex released, so they
 * may post, add timers or cancel. Due times come from Clock, which can be moved by hand, while
 * timeouts and measurements use the steady real clock.
 */
#include "NSRunLoop.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>

#include "Clock.h"
#include "NSThread.h"
#include "WorkTracker.h"

std::shared_ptr<NSRunLoop> NSRunLoop::main() {
    // The main run loop lives as long as the process: work ending on another thread while the
    // process exits still wakes it, after the other objects of the process are gone.
    static auto* loop = new std::shared_ptr<NSRunLoop>(std::make_shared<NSRunLoop>());
    return *loop;
}

std::shared_ptr<NSRunLoop> NSRunLoop::current() {
    if (NSThread::isMainThread()) return main();
    thread_local auto loop = std::make_shared<NSRunLoop>();
    return loop;
}

void NSRunLoop::wakeMain() {
    // Taking and releasing the mutex before the signal means that a main thread that has just
    // found nothing to do is already waiting. Otherwise the signal could fall between its check
    // and its wait and be lost.
    auto loop = main();
    { std::lock_guard<std::mutex> lock(loop->mutex_); }
    loop->wake_.notify_all();
}

void NSRunLoop::post(std::function<void()> block) {
    // Counted before the block is queued and ended in runDue after it has run, so runUntilIdle
    // does not see an idle process in between.
    WorkTracker::begin();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        posted_.push_back(std::move(block));
    }
    wake_.notify_all();
}

uint64_t NSRunLoop::addTimer(double delay, std::function<void()> block) {
    double fireAt = Clock::shared().now() + (delay > 0 ? delay : 0);
    uint64_t number;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Numbers only grow, so timers with the same due time run in the order they were added.
        number = nextTimer_++;
        timers_.emplace(std::make_pair(fireAt, number), Timer{fireAt, std::move(block), nullptr, std::string(), nullptr});
    }
    wake_.notify_all();
    return number;
}

void NSRunLoop::cancelTimer(uint64_t timer) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
        if (it->first.second == timer) {
            timers_.erase(it);
            return;
        }
}

void NSRunLoop::performAfterDelay(id target, const std::string& selector, id argument, double delay) {
    double fireAt = Clock::shared().now() + (delay > 0 ? delay : 0);
    // Serves only for comparing in cancelPerforms; the block itself holds the target and the
    // argument.
    NSObject* raw = target.get();
    auto block = [target, selector, argument] { target->performSelector(selector, argument); };
    {
        std::lock_guard<std::mutex> lock(mutex_);
        uint64_t number = nextTimer_++;
        timers_.emplace(std::make_pair(fireAt, number), Timer{fireAt, block, raw, selector, argument});
    }
    wake_.notify_all();
}

void NSRunLoop::cancelPerforms(NSObject* target, const std::string* selector, NSObject* argument, bool matchArgument) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = timers_.begin(); it != timers_.end();) {
        const Timer& t = it->second;
        // Timers from addTimer have no target and never match. A null selector matches every
        // selector of the target.
        bool match = t.target && t.target == target && (!selector || t.selector == *selector);
        if (match && matchArgument) {
            NSObject* a = t.argument.get();
            match = a == argument || (a && argument && a->isEqual(argument));
        }
        it = match ? timers_.erase(it) : std::next(it);
    }
}

namespace {
std::atomic<long long> longestMainBlock{0};
}

long long NSRunLoop::longestMainBlockMicroseconds() { return longestMainBlock.load(); }

void NSRunLoop::resetLongestMainBlock() { longestMainBlock.store(0); }

void NSRunLoop::runTimed(const std::function<void()>& block) {
    if (this != main().get()) {
        block();
        return;
    }
    auto start = std::chrono::steady_clock::now();
    block();
    long long took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    long long seen = longestMainBlock.load();
    // A failed exchange reloads seen, so the loop ends once took is stored or a value at least as
    // large is already there.
    while (took > seen && !longestMainBlock.compare_exchange_weak(seen, took)) {
    }
}

double NSRunLoop::nextTimerTime() {
    std::lock_guard<std::mutex> lock(mutex_);
    return timers_.empty() ? std::numeric_limits<double>::infinity() : timers_.begin()->first.first;
}

bool NSRunLoop::runDue() {
    bool ran = false;
    // Posted blocks first, in order; then the timers that are due.
    for (;;) {
        std::function<void()> block;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (posted_.empty()) break;
            block = std::move(posted_.front());
            posted_.pop_front();
        }
        {
            WorkTracker::Holding holding;
            runTimed(block);
        }
        WorkTracker::end();
        ran = true;
    }
    double now = Clock::shared().now();
    uint64_t limit;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        limit = nextTimer_;
    }
    for (;;) {
        std::function<void()> block;
        {
            // A timer added while this pass runs (even one due at once) waits for the next pass,
            // so a timer that sets itself again cannot hold the loop.
            std::lock_guard<std::mutex> lock(mutex_);
            // Keys sort by time, then number. With now 10 and limit 7, the timer (9.5, 7) is
            // passed over as new and (9.8, 3) is taken.
            auto it = timers_.begin();
            while (it != timers_.end() && it->first.first <= now && it->first.second >= limit) ++it;
            if (it == timers_.end() || it->first.first > now) break;
            block = std::move(it->second.block);
            timers_.erase(it);
        }
        runTimed(block);
        ran = true;
        // Blocks posted by a timer run before the next timer, as on the platform.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!posted_.empty()) return true;
    }
    return ran;
}

bool NSRunLoop::runOnce(double maxWait) {
    if (runDue()) return true;
    std::unique_lock<std::mutex> lock(mutex_);
    double wait = maxWait;
    // With maxWait 1 and a timer due in 0.25 seconds, the wait is 0.25. A manual clock does not
    // follow real time, so there a timer cannot shorten the wait.
    if (!Clock::isManual() && !timers_.empty()) {
        double untilTimer = timers_.begin()->first.first - Clock::shared().now();
        if (untilTimer < wait) wait = untilTimer;
    }
    if (wait > 0 && posted_.empty() && !stopped_)
        wake_.wait_for(lock, std::chrono::duration<double>(wait));
    lock.unlock();
    return runDue();
}

void NSRunLoop::run() {
    stopped_ = false;
    while (!stopped_) runOnce(1.0);
}

void NSRunLoop::stop() {
    {
        // The flag changes under the mutex, so runOnce cannot miss it between its check and its
        // wait.
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_all();
}

bool NSRunLoop::runUntilIdle(double realTimeout) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(realTimeout);
    for (;;) {
        while (runDue()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
        }
        {
            std::unique_lock<std::mutex> lock(mutex_);
            bool due = !posted_.empty() ||
                       (!timers_.empty() && timers_.begin()->first.first <= Clock::shared().now());
            // Timers set for later do not count as work.
            if (!due && WorkTracker::idle()) return true;
            if (std::chrono::steady_clock::now() > giveUp) return false;
            if (due) continue;
            wake_.wait_for(lock, std::chrono::milliseconds(5));
        }
    }
}

void NSRunLoop::advanceClock(double seconds, double realTimeout) {
    Clock& clock = Clock::shared();
    double target = clock.now() + seconds;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(realTimeout);
    auto left = [&] { return std::chrono::duration<double>(giveUp - std::chrono::steady_clock::now()).count(); };
    // Work already waiting runs at the old time first, so the timers it adds are counted from
    // there.
    runUntilIdle(realTimeout);
    // Work that never settles (a timer that keeps setting itself at once) ends the advance
    // when the real time is up, instead of holding the caller for ever.
    while (left() > 0) {
        // From time 10 with seconds 5 and timers at 12 and 14, the clock stops at 12, 14 and then
        // 15. A timer exactly at the target still runs inside this loop.
        double next = nextTimerTime();
        if (auto waiter = clock.nextWaitDeadline(); waiter && *waiter < next) next = *waiter;
        if (next > target) break;
        clock.advanceTo(next);
        runUntilIdle(left());
    }
    clock.advanceTo(target);
    // Even with no real time left, this makes one pass over what is due at the target.
    runUntilIdle(left() > 0 ? left() : 0);
}
