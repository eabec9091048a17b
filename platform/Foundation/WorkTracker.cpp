#include "WorkTracker.h"

#include "NSRunLoop.h"

namespace {
std::atomic<long> counter{0};
}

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
