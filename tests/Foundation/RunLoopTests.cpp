/*
 * Pins down how the main run loop, the dispatch queues, the semaphores and the manual clock work
 * together. Clock time is a number: advanceClock moves it and runs what comes due, a sleep or
 * bounded wait on the main thread moves it by itself, and a sleeping worker stays parked until it
 * moves. runUntilIdle returns true once nothing more can run without the clock, and false if its
 * limit in real time ends first. Loop, clock and main queue are shared by the whole process, so
 * the tests measure clock differences and drain what they queue.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Clock.h"
#include "DispatchQueue.h"
#include "DispatchSemaphore.h"
#include "NSString.h"
#include "NSRunLoop.h"
#include "NSThread.h"

namespace {
// Writes down each "ping:" it receives as text, a null argument as "nil", so that a test can
// compare the whole history of calls at once.
class Target : public NSObject {
public:
    std::vector<std::string> calls;
protected:
    const MethodTable* methodTable() const override {
        // Built at the first call and shared by all Targets, so the returned pointer stays good.
        // The handler has no captures and reaches its object through `self`; the cast holds
        // because only Target hands out this table.
        static MethodTable table{nullptr, {{"ping:", [](NSObject* self, id arg) {
                                                static_cast<Target*>(self)->calls.push_back(arg ? arg->description() : "nil");
                                                return id();
                                            }}}};
        return &table;
    }
};
}  // namespace

TEST(RunLoop, DelayedPerformRunsOnlyWhenTheClockGetsThere) {
    auto target = std::make_shared<Target>();
    target->performSelectorAfterDelay("ping:", nullptr, 2.0);
    // Stops 0.1 short of the delay. The next step lands on the due time itself, so a perform must
    // run on reaching it and not only once it has passed.
    NSRunLoop::main()->advanceClock(1.9);
    EXPECT_TRUE(target->calls.empty());
    NSRunLoop::main()->advanceClock(0.1);
    EXPECT_EQ(target->calls, std::vector<std::string>{"nil"});
}

TEST(RunLoop, CancelledPerformNeverRuns) {
    auto target = std::make_shared<Target>();
    target->performSelectorAfterDelay("ping:", nullptr, 0.2);
    // A null argument is matched like any other: it finds the perform that was set with null.
    NSObject::cancelPreviousPerformRequests(target.get(), "ping:", nullptr);
    NSRunLoop::main()->advanceClock(1);
    EXPECT_TRUE(target->calls.empty());
}

TEST(RunLoop, PostedBlocksRunInOrderFromAnyThread) {
    std::vector<int> order;
    // `i` is captured by value because the blocks run later, inside runUntilIdle, when the loop
    // variable is gone.
    for (int i = 0; i < 5; ++i) DispatchQueue::main()->async([&order, i] { order.push_back(i); });
    // This block hops through a worker, so runUntilIdle must count the worker's block as work, or
    // it could return before 99 has been posted. The five numbers were queued earlier, so 99 comes
    // last however fast the worker is.
    DispatchQueue::global()->async([&order] { DispatchQueue::main()->async([&order] { order.push_back(99); }); });
    NSRunLoop::main()->runUntilIdle();
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order.back(), 99);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(order[i], i);
}

TEST(Dispatch, SerialQueueRunsOneBlockAtATimeInOrder) {
    auto queue = DispatchQueue::createSerial("test.serial");
    // The target lends the threads, possibly a different one for each block; order and exclusion
    // still have to come from the serial queue.
    queue->setTarget(DispatchQueue::global(DispatchQueue::Priority::High));
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    for (int i = 0; i < 200; ++i)
        queue->async([&, i] {
            // fetch_add returns the count before the addition, so anything but 0 means that
            // another block is between its add and its sub.
            if (running.fetch_add(1) != 0) overlapped = true;
            order.push_back(i);
            running.fetch_sub(1);
        });
    // An empty block works as a barrier: it runs after the 200 queued before it, so `order` is
    // complete and no longer written to when sync returns.
    queue->sync([] {});
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
}

TEST(Dispatch, SyncFromAnotherThreadWaitsForTheBlock) {
    auto queue = DispatchQueue::createSerial("test.sync");
    std::atomic<int> value{0};
    queue->async([&] { NSThread::sleepForTimeInterval(0); value = 1; });
    int seen = -1;
    std::string label;
    // Queued behind the block that sets `value`, so it must read 1. The label is taken inside the
    // block, where the current queue is this one.
    queue->sync([&] {
        seen = value;
        label = DispatchQueue::currentLabel();
    });
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(label, "test.sync");
}

TEST(Dispatch, SleepOnTheManualClockWaitsForTheClock) {
    auto queue = DispatchQueue::createSerial("test.sleep");
    std::atomic<bool> woke{false};
    queue->async([&] {
        NSThread::sleepForTimeInterval(5);
        woke = true;
    });
    // True although a block is unfinished: a thread asleep on the manual clock does not keep the
    // loop busy.
    EXPECT_TRUE(NSRunLoop::main()->runUntilIdle());
    EXPECT_FALSE(woke);
    NSRunLoop::main()->advanceClock(5);
    // Returns only after the woken block has finished on its worker thread, so `woke` is settled
    // when it is read.
    queue->sync([] {});
    EXPECT_TRUE(woke);
}

TEST(Dispatch, BlocksQueuedBehindASleepOnTheClockLetTheClockMove) {
    // A block sleeps on the manual clock; blocks queued behind it (from the main thread and from
    // another queue, before and during the sleep) cannot start before the clock moves, so the
    // loop is idle and moving the clock runs them, in order, without waiting out a real timeout.
    auto queue = DispatchQueue::createSerial("test.backlog");
    std::vector<int> order;
    std::mutex orderMutex;
    auto note = [&](int n) {
        std::lock_guard<std::mutex> lock(orderMutex);
        order.push_back(n);
    };
    queue->async([&] {
        NSThread::sleepForTimeInterval(3);
        note(1);
    });
    queue->async([&] { note(2); });
    // Block 2 is queued but cannot start behind the sleeper. Counting it as runnable work would
    // use up the limit of one second and return false.
    EXPECT_TRUE(NSRunLoop::main()->runUntilIdle(1));
    // Block 3 joins the backlog from a worker thread while the queue is already asleep.
    DispatchQueue::global()->async([&] { queue->async([&] { note(3); }); });
    EXPECT_TRUE(NSRunLoop::main()->runUntilIdle(1));
    EXPECT_TRUE(order.empty());
    // One move of 3 wakes the sleeper; the two blocks behind it need no further clock time.
    NSRunLoop::main()->advanceClock(3, 5);
    EXPECT_TRUE(NSRunLoop::main()->runUntilIdle(1));
    queue->sync([] {});
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    // The work count is whole again: a block queued now keeps the loop busy until it has run.
    std::atomic<bool> release{false};
    // Sleeps in real time, not on the manual clock, so this block counts as running work all the
    // while.
    queue->async([&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // Here the limit has to run out: 0.05 s of real time pass while the block is still spinning.
    EXPECT_FALSE(NSRunLoop::main()->runUntilIdle(0.05));
    release = true;
    EXPECT_TRUE(NSRunLoop::main()->runUntilIdle(5));
}

TEST(Dispatch, AProcessEndsWhileAThreadStillWaitsForTheManualClock) {
    // A block that sleeps on the clock when the process exits (an import run quit in the
    // middle): the exit must not wait for it.
    pid_t child = ::fork();
    if (child == 0) {
        // Nobody in the child moves the clock, so this sleep never ends by itself.
        std::thread([] { NSThread::sleepForTimeInterval(100); }).detach();
        // Real time for the detached thread to get into its sleep, so that the exit meets a thread
        // that is waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::exit(0);
    }
    // Reached only by the parent or after a failed fork: -1 skips the child's branch and stops the
    // test here.
    ASSERT_GT(child, 0);
    int status = 0;
    pid_t ended = 0;
    // WNOHANG returns 0 while the child still runs, so 1000 rounds of 10 ms bound the wait at
    // about 10 s.
    for (int i = 0; i < 1000 && ended == 0; ++i) {
        ended = ::waitpid(child, &status, WNOHANG);
        if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Kills and reaps a child that hangs, so that it does not outlive the test. `ended` stays 0,
    // which makes the check below report the failure.
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    EXPECT_EQ(ended, child) << "the process did not end within 10 s";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Dispatch, AfterOnMainFiresOnTheClock) {
    bool fired = false;
    // The first argument is a delay in seconds on the manual clock, counted from now.
    dispatch_after(10, DispatchQueue::main(), [&] { fired = true; });
    NSRunLoop::main()->advanceClock(9.99);
    EXPECT_FALSE(fired);
    NSRunLoop::main()->advanceClock(0.01);
    EXPECT_TRUE(fired);
}

TEST(RunLoop, CancelMatchesTheArgumentAndTheTarget) {
    auto target = std::make_shared<Target>();
    auto other = std::make_shared<Target>();
    // Three performs that differ in one respect each: another argument on the same target, and the
    // same argument on another target. The cancel below may remove just the first.
    target->performSelectorAfterDelay("ping:", NSStr("a"), 0.3);
    target->performSelectorAfterDelay("ping:", NSStr("b"), 0.3);
    other->performSelectorAfterDelay("ping:", NSStr("a"), 0.3);
    NSObject::cancelPreviousPerformRequests(target.get(), "ping:", NSStr("a"));   // equal, not the same object
    NSRunLoop::main()->advanceClock(0.3);
    EXPECT_EQ(target->calls, std::vector<std::string>{"b"});
    EXPECT_EQ(other->calls, std::vector<std::string>{"a"});

    target->performSelectorAfterDelay("ping:", NSStr("c"), 1);
    target->performSelectorAfterDelay("ping:", nullptr, 1);
    // With the target alone, its pending performs go whatever their argument, the null one
    // included. `calls` still holds only the "b" from before.
    NSObject::cancelPreviousPerformRequests(target.get());
    NSRunLoop::main()->advanceClock(1);
    EXPECT_EQ(target->calls, std::vector<std::string>{"b"});
}

TEST(RunLoop, ASecondTapInsideTheWindowCancelsTheFirst) {
    auto target = std::make_shared<Target>();
    target->performSelectorAfterDelay("ping:", NSStr("single"), 0.2);
    // The clock stands at 0.1 of 0.2, so the perform is still pending and can be cancelled. The
    // long advance after that would bring out one that survived.
    NSRunLoop::main()->advanceClock(0.1);
    NSObject::cancelPreviousPerformRequests(target.get(), "ping:", NSStr("single"));
    NSRunLoop::main()->advanceClock(1);
    EXPECT_TRUE(target->calls.empty());
    // Outside the window the tap stays single.
    target->performSelectorAfterDelay("ping:", NSStr("single"), 0.2);
    NSRunLoop::main()->advanceClock(0.25);
    EXPECT_EQ(target->calls, std::vector<std::string>{"single"});
}

TEST(RunLoop, TimersFireInTimeOrderAndPostedBlocksComeFirst) {
    std::vector<std::string> order;
    // Set first but due last: timers go by due time, and only equal times, like the two at 0.1,
    // fall back to the order in which they were set.
    dispatch_after(0.2, DispatchQueue::main(), [&] { order.push_back("after 0.2"); });
    dispatch_after(0.1, DispatchQueue::main(), [&] { order.push_back("after 0.1 first"); });
    dispatch_after(0.1, DispatchQueue::main(), [&] {
        order.push_back("after 0.1 second");
        // Must run before the timer at 0.2, so the loop has to look at posted blocks again between
        // two timers.
        DispatchQueue::main()->async([&] { order.push_back("posted by a timer"); });
    });
    DispatchQueue::main()->async([&] { order.push_back("posted"); });
    // A single move of 0.3 covers both due times. The loop must visit them in turn instead of
    // jumping to the end and running everything at once.
    NSRunLoop::main()->advanceClock(0.3);
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "after 0.1 first", "after 0.1 second", "posted by a timer", "after 0.2"}));
}

TEST(RunLoop, ATimerThatSetsItselfAgainAtOnceDoesNotHoldTheLoop) {
    int fired = 0;
    std::function<void()> again;
    bool stop = false;
    // The lambda refers to `again` itself, which is why the function object is declared first and
    // filled afterwards.
    again = [&] {
        ++fired;
        if (!stop) dispatch_after(0, DispatchQueue::main(), again);
    };
    dispatch_after(0, DispatchQueue::main(), again);
    // The timer set during this pass is due at once. A pass that went on as long as something was
    // due would never return.
    NSRunLoop::main()->runOnce(0);
    EXPECT_EQ(fired, 1);   // the timer it set waits for the next pass
    NSRunLoop::main()->runOnce(0);
    EXPECT_EQ(fired, 2);
    // One timer is still pending. With `stop` set it fires without setting another, so
    // runUntilIdle can finish, and nothing that refers to these locals is left on the loop.
    stop = true;
    NSRunLoop::main()->runUntilIdle();
}

TEST(RunLoop, ASleepOnTheMainThreadMovesTheClockInsteadOfHanging) {
    double start = Clock::shared().now();
    // The main thread is the one that would move the clock, so waiting for somebody else to do it
    // would block for good. The sleep moves the clock by exactly its own length.
    NSThread::sleepForTimeInterval(0.01);
    EXPECT_NEAR(Clock::shared().now() - start, 0.01, 1e-9);
    // A delayed perform that came due meanwhile runs when the loop runs again.
    auto target = std::make_shared<Target>();
    target->performSelectorAfterDelay("ping:", nullptr, 0.5);
    // Passes the due time at 0.5 without running the perform: a sleeping main thread does not run
    // its loop.
    NSThread::sleepForTimeInterval(1);
    EXPECT_TRUE(target->calls.empty());
    NSRunLoop::main()->runUntilIdle();
    EXPECT_EQ(target->calls, std::vector<std::string>{"nil"});
}

TEST(Dispatch, MainThreadWaitingInSyncOnABlockThatPollsDoesNotHang) {
    // The queue's block polls a flag every 0.01 s, as an add batch waits for a running import;
    // the main thread waits for it synchronously.
    auto queue = DispatchQueue::createSerial("test.queueProcessing");
    queue->setTarget(DispatchQueue::global(DispatchQueue::Priority::High));
    std::atomic<bool> processing{true};
    // Clears the flag at 0.05 on the clock. Both this worker and the polling block sleep on the
    // manual clock, so it has to move while the main thread is held in sync.
    DispatchQueue::global()->async([&] {
        NSThread::sleepForTimeInterval(0.05);
        processing = false;
    });
    double start = Clock::shared().now();
    int polls = 0;
    queue->sync([&] {
        while (processing) {
            NSThread::sleepForTimeInterval(0.01);
            ++polls;
        }
    });
    EXPECT_FALSE(processing);
    // Steps of 0.01 reach 0.05 after five polls. A sixth is allowed because at that same clock
    // time the poller may look at the flag before the other thread has cleared it.
    EXPECT_GE(polls, 5);
    EXPECT_LE(polls, 6);
    EXPECT_GE(Clock::shared().now() - start, 0.05 - 1e-9);
}

TEST(Dispatch, SyncPassesAnExceptionBackToTheCaller) {
    auto queue = DispatchQueue::createSerial("test.throws");
    // The exception has to come out of sync at the caller, and the block must still be counted as
    // finished, or the next sync on this serial queue would wait forever.
    EXPECT_THROW(queue->sync([] { NSException::raise(NSGenericException, "Unexpected FormatType."); }), NSException);
    // The queue goes on working.
    int ran = 0;
    queue->sync([&] { ++ran; });
    EXPECT_EQ(ran, 1);
}

TEST(Dispatch, SyncFromAThreadSeesEveryBlockQueuedBefore) {
    auto queue = DispatchQueue::createSerial("test.order");
    queue->setTarget(DispatchQueue::global(DispatchQueue::Priority::High));
    std::vector<int> order;
    std::vector<int> seen;
    // Queued and awaited from a thread other than the main one, which must get the same order.
    std::thread([&] {
        for (int i = 0; i < 50; ++i) queue->async([&, i] { order.push_back(i); });
        // Copies `order` on the queue itself, where no other block can be writing to it.
        queue->sync([&] { seen = order; });
    }).join();
    ASSERT_EQ(seen.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(seen[i], i);
}

TEST(Dispatch, AfterOnASerialQueueRunsThereOnTheClock) {
    auto queue = DispatchQueue::createSerial("test.after");
    std::atomic<bool> ran{false};
    std::string label;
    // The clock decides when the block is due, but the queue runs it: the label read inside must
    // be the queue's, not that of the main queue.
    dispatch_after(1.0, queue, [&] {
        label = DispatchQueue::currentLabel();
        ran = true;
    });
    NSRunLoop::main()->advanceClock(0.9);
    EXPECT_FALSE(ran);
    NSRunLoop::main()->advanceClock(0.1);
    // The block runs on the queue's thread, so the test lets it finish before it reads the plain
    // string `label`.
    queue->sync([] {});
    EXPECT_TRUE(ran);
    EXPECT_EQ(label, "test.after");
}

TEST(Dispatch, GlobalQueuesByPriority) {
    using P = DispatchQueue::Priority;
    // Compares pointers: asking twice for one priority must give the same queue object, and
    // different priorities different ones.
    EXPECT_EQ(DispatchQueue::global(P::High), DispatchQueue::global(P::High));
    EXPECT_NE(DispatchQueue::global(P::High), DispatchQueue::global(P::Default));
    EXPECT_NE(DispatchQueue::global(P::Low), DispatchQueue::global(P::Background));
    std::string label;
    DispatchQueue::global(P::High)->sync([&] { label = DispatchQueue::currentLabel(); });
    EXPECT_EQ(label, DispatchQueue::global(P::High)->label());
    // Outside a block, the main thread reports the label of the main queue.
    EXPECT_EQ(DispatchQueue::currentLabel(), DispatchQueue::main()->label());
    // Sync onto the main queue from the main thread runs in place.
    bool ran = false;
    // Queuing the block and waiting for it would block the very thread that has to run it.
    DispatchQueue::main()->sync([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(Semaphore, ABoundedWaitEndsOnTheClock) {
    auto semaphore = dispatch_semaphore_create(0);
    double start = Clock::shared().now();
    // Nothing will signal, so the wait gives up with a nonzero result, having moved the clock by
    // its full 2.0.
    EXPECT_NE(dispatch_semaphore_wait(semaphore, 2.0), 0);
    EXPECT_NEAR(Clock::shared().now() - start, 2.0, 1e-9);

    start = Clock::shared().now();
    // The clock must stop at the nearest due time, the worker's 0.5, and not jump to the waiter's
    // 2.0. The signal then ends the wait with 0 and only 0.5 has passed.
    DispatchQueue::global()->async([semaphore] {
        NSThread::sleepForTimeInterval(0.5);
        dispatch_semaphore_signal(semaphore);
    });
    EXPECT_EQ(dispatch_semaphore_wait(semaphore, 2.0), 0);
    EXPECT_NEAR(Clock::shared().now() - start, 0.5, 1e-9);

    dispatch_semaphore_signal(semaphore);
    EXPECT_EQ(dispatch_semaphore_wait(semaphore, 0), 0);   // taken at once
    // The one signal has been taken by the wait before, so a wait of 0 fails without moving the
    // clock.
    EXPECT_NE(dispatch_semaphore_wait(semaphore, 0), 0);
}

TEST(Semaphore, AWorkerWaitsUntilTheTestMovesTheClock) {
    auto semaphore = dispatch_semaphore_create(0);
    // Starts at -1 to tell "not returned yet" from a result, so the checks below need a timeout to
    // be reported as nonzero and not -1.
    std::atomic<long> result{-1};
    DispatchQueue::global()->async([&] { result = dispatch_semaphore_wait(semaphore, 3.0); });
    // The worker has a deadline on the clock, but only the test moves it, so the loop is idle
    // while the worker waits.
    EXPECT_TRUE(NSRunLoop::main()->runUntilIdle());
    EXPECT_EQ(result, -1);
    NSRunLoop::main()->advanceClock(3.0);
    // Read with no barrier in between: advanceClock has to return only after the woken worker has
    // stored its result.
    EXPECT_NE(result, -1);
    EXPECT_NE(result, 0);
}

// A signal hands the work on to the thread it wakes: the run loop is not idle in between, so
// what the waiter does after its wait is done when runUntilIdle returns.
TEST(Semaphore, AWokenWaiterCountsAsWorkUntilItHasRun) {
    int late = 0;
    // The gap between the signal and the waiter's first step is short and depends on thread
    // timing, so one round could pass by luck.
    for (int round = 0; round < 300; ++round) {
        auto semaphore = dispatch_semaphore_create(0);
        std::atomic<bool> after{false};
        DispatchQueue::global()->async([semaphore, &after] {
            dispatch_semaphore_wait(semaphore, DISPATCH_TIME_FOREVER);
            after = true;
        });
        DispatchQueue::global(DispatchQueue::Priority::High)->async([semaphore] { dispatch_semaphore_signal(semaphore); });
        ASSERT_TRUE(NSRunLoop::main()->runUntilIdle());
        // Counts the miss and goes on. The loop after it still waits for the worker, which writes
        // to `after`, a local of this round.
        if (!after) ++late;
        while (!after) std::this_thread::yield();
    }
    EXPECT_EQ(late, 0);
}

TEST(RunLoop, LongestBlockProbeKeepsTheLongestMainLoopBlockOrTimerUntilReset) {
    auto loop = NSRunLoop::main();
    // Clears away blocks left by earlier tests, which would otherwise be measured here.
    loop->runUntilIdle();
    NSRunLoop::resetLongestMainBlock();
    EXPECT_EQ(NSRunLoop::longestMainBlockMicroseconds(), 0);
    // Sleeps in real time because the probe measures real time; a sleep on the manual clock would
    // take next to none.
    auto sleepMs = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    struct Case {
        const char* what;
        std::function<void()> schedule;
    };
    // The three ways in which work reaches the main loop; each must be measured. Only the timer
    // needs the clock, and the advance of 1.0 takes it past 0.5.
    for (const auto& c : {Case{"posted block", [&] { loop->post([&] { sleepMs(30); }); }},
                          Case{"timer", [&] { loop->addTimer(0.5, [&] { sleepMs(30); }); }},
                          Case{"main-queue block", [&] { DispatchQueue::main()->async([&] { sleepMs(30); }); }}}) {
        SCOPED_TRACE(c.what);
        NSRunLoop::resetLongestMainBlock();
        c.schedule();
        // A short block beside the slow one. In the two posted cases it runs second, so a probe
        // that kept the last duration instead of the longest would lose the 30 ms.
        loop->post([] {});
        loop->advanceClock(1.0);
        // sleep_for lasts at least as long as asked, so 30 ms is a firm lower bound of 30000
        // microseconds on a slow machine too.
        EXPECT_GE(NSRunLoop::longestMainBlockMicroseconds(), 30000);
    }
    // A short block does not lower what was kept; a reset does.
    loop->post([] {});
    loop->runUntilIdle();
    EXPECT_GE(NSRunLoop::longestMainBlockMicroseconds(), 30000);
    NSRunLoop::resetLongestMainBlock();
    loop->post([] {});
    loop->runUntilIdle();
    EXPECT_LT(NSRunLoop::longestMainBlockMicroseconds(), 30000);
    // Work on another queue is not the main loop's.
    NSRunLoop::resetLongestMainBlock();
    auto worker = DispatchQueue::createSerial("probe.worker");
    worker->async([&] { sleepMs(30); });
    // The loop waits for the worker's 30 ms here, and that waiting must not count as a block of
    // its own.
    loop->runUntilIdle();
    EXPECT_LT(NSRunLoop::longestMainBlockMicroseconds(), 30000);
}

// Work that ends on another thread while the process exits still wakes the main run loop: the
// loop lives as long as the process, so a block that finishes during the exit never reaches a
// run loop already torn down. (The sanitizers report the use after free; the exit itself may
// end the process first, so the test reads what the child wrote.)
TEST(RunLoop, WorkEndingWhileTheProcessExitsFindsTheMainRunLoop) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Only the child enters here, with its stderr turned into the pipe, and it leaves through
    // std::exit so that it does not carry on with the test run.
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::dup2(pipeEnds[1], 2);
        // Has the main loop exist before the thread starts and the exit begins, so that the exit
        // meets a loop already in use.
        NSRunLoop::main();
        std::atomic<bool> started{false};
        std::thread([&started] {
            started = true;
            for (;;) NSRunLoop::wakeMain();
        }).detach();
        while (!started) std::this_thread::yield();
        // Runs the static destructors while the other thread goes on calling wakeMain, so a loop
        // destroyed among them would be touched afterwards.
        std::exit(0);
    }
    ::close(pipeEnds[1]);
    // Collected up to end of file before the child is reaped, so a long report cannot block the
    // child on a full pipe.
    std::string written;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) written.append(buffer, size_t(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Sanitizer reports carry this word, so one is noticed even when the exit status is 0.
    EXPECT_EQ(written.find("ERROR:"), std::string::npos) << written;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
