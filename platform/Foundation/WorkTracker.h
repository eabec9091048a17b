#pragma once
// Counts the work the process has in hand (blocks queued or running on any queue or on the
// main run loop), less the threads that only wait for the manual clock. Zero means idle: nothing
// can happen until the clock moves or new input arrives.
#include <atomic>

class WorkTracker {
public:
    static void begin();
    static void end();
    static void waitingForClock(bool waiting);
    static long outstanding();
    static bool idle() { return outstanding() <= 0; }
};
