#include "WorkTracker.h"

#include "NSRunLoop.h"

namespace {
std::atomic<long> counter{0};
thread_local long held = 0;
}  // namespace

void WorkTracker::begin() { counter.fetch_add(1); }

void WorkTracker::end() {
    if (counter.fetch_sub(1) == 1) NSRunLoop::wakeMain();
}

void WorkTracker::waitingForClock(bool waiting) {
    if (waiting) {
        if (counter.fetch_sub(1) == 1) NSRunLoop::wakeMain();
    } else {
        counter.fetch_add(1);
    }
}

long WorkTracker::outstanding() { return counter.load(); }

WorkTracker::Holding::Holding() { ++held; }
WorkTracker::Holding::~Holding() { --held; }
long WorkTracker::heldByCallingThread() { return held; }
