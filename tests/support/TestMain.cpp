// The tests run on the manual clock: no delay of the system costs real time.
#include <gtest/gtest.h>

#include "Clock.h"
#include "NSThread.h"

int main(int argc, char** argv) {
    NSThread::markMainThread();
    Clock::useManualClock();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
