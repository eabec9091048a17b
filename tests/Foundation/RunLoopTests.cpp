#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "Clock.h"
#include "DispatchQueue.h"
#include "NSRunLoop.h"
#include "NSThread.h"

namespace {
class Target : public NSObject {
public:
    std::vector<std::string> calls;
protected:
    const MethodTable* methodTable() const override {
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
    NSRunLoop::main()->advanceClock(1.9);
    EXPECT_TRUE(target->calls.empty());
    NSRunLoop::main()->advanceClock(0.1);
    EXPECT_EQ(target->calls, std::vector<std::string>{"nil"});
}

TEST(RunLoop, CancelledPerformNeverRuns) {
    auto target = std::make_shared<Target>();
    target->performSelectorAfterDelay("ping:", nullptr, 0.2);
    NSObject::cancelPreviousPerformRequests(target.get(), "ping:", nullptr);
    NSRunLoop::main()->advanceClock(1);
    EXPECT_TRUE(target->calls.empty());
}

TEST(RunLoop, PostedBlocksRunInOrderFromAnyThread) {
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) DispatchQueue::main()->async([&order, i] { order.push_back(i); });
    DispatchQueue::global()->async([&order] { DispatchQueue::main()->async([&order] { order.push_back(99); }); });
    NSRunLoop::main()->runUntilIdle();
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order.back(), 99);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(order[i], i);
}

TEST(Dispatch, SerialQueueRunsOneBlockAtATimeInOrder) {
    auto queue = DispatchQueue::createSerial("test.serial");
    queue->setTarget(DispatchQueue::global(DispatchQueue::Priority::High));
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    for (int i = 0; i < 200; ++i)
        queue->async([&, i] {
            if (running.fetch_add(1) != 0) overlapped = true;
            order.push_back(i);
            running.fetch_sub(1);
        });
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
    EXPECT_TRUE(NSRunLoop::main()->runUntilIdle());
    EXPECT_FALSE(woke);
    NSRunLoop::main()->advanceClock(5);
    queue->sync([] {});
    EXPECT_TRUE(woke);
}

TEST(Dispatch, AfterOnMainFiresOnTheClock) {
    bool fired = false;
    dispatch_after(10, DispatchQueue::main(), [&] { fired = true; });
    NSRunLoop::main()->advanceClock(9.99);
    EXPECT_FALSE(fired);
    NSRunLoop::main()->advanceClock(0.01);
    EXPECT_TRUE(fired);
}
