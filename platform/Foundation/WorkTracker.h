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

    // Marks the calling thread as running one counted block (for as long as it lives), so that
    // a thread can tell the work of others from its own.
    struct Holding {
        Holding();
        ~Holding();
        Holding(const Holding&) = delete;
        Holding& operator=(const Holding&) = delete;
    };
    static long heldByCallingThread();
    // Idle apart from the blocks the calling thread is running itself.
    static bool idleExceptCallingThread() { return outstanding() - heldByCallingThread() <= 0; }
};
