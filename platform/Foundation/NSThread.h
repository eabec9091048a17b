#pragma once
#include <string>

class NSThread {
public:
    static bool isMainThread();
    // Makes the calling thread the main thread (the process's first thread is, by default).
    static void markMainThread();
    // Sleeps on the process clock.
    static void sleepForTimeInterval(double seconds);
};
