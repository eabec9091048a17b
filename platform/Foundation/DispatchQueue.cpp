/*
 * Runs blocks on three kinds of queue: the main kind posts to the main run loop, the global kind
 * submits to one thread pool, and the serial kind keeps a list that a single drain empties on its
 * target queue. async and sync feed enqueue, while after goes through a timer on the main run loop
 * first. Tracked global and serial blocks are counted in WorkTracker from queuing until they
 * finish, except that blocks stuck behind a serial block waiting for the clock leave the count
 * until that wait ends.
 */
#include "DispatchQueue.h"

#include <atomic>
#include <condition_variable>
#include <limits>
#include <unordered_map>
#include <vector>

#include "Clock.h"
#include "NSRunLoop.h"
#include "NSThread.h"
#include "SerialQueueBacklog.h"
#include "ThreadPool.h"
#include "WorkTracker.h"

namespace {
// Innermost queue last: a serial queue drained on a global one gives two entries, the global queue
// and then the serial one.
thread_local std::vector<const DispatchQueue*> runningQueues;

struct Running {
    explicit Running(const DispatchQueue* q) { runningQueues.push_back(q); }
    ~Running() { runningQueues.pop_back(); }
};

// The tracked blocks queued on a serial queue that have not started, and whether they are set
// aside from the work in hand while the queue's running block waits for the clock.
struct Backlog {
    long queued = 0;
    int clockWaits = 0;
    // The number of WorkTracker::begin calls owed when the clock wait ends.
    long setAside = 0;
};
std::mutex backlogMutex;
std::unordered_map<const DispatchQueue*, Backlog>& backlogs() {
    static std::unordered_map<const DispatchQueue*, Backlog> all;
    return all;
}
// Erasing leaves the caller's reference dangling, so this must be its last use. The key is a bare
// address, and a leftover entry could be inherited by a later queue allocated at the same place.
void forgetIfUnused(const DispatchQueue* queue, const Backlog& backlog) {
    if (backlog.queued == 0 && backlog.clockWaits == 0) backlogs().erase(queue);
}

// A tracked block is queued: it counts as work in hand unless its queue's running block waits.
void backlogQueued(const DispatchQueue* queue) {
    std::lock_guard<std::mutex> lock(backlogMutex);
    auto& backlog = backlogs()[queue];
    ++backlog.queued;
    if (backlog.clockWaits > 0) ++backlog.setAside;
    else WorkTracker::begin();
}

// A tracked block starts (the queue's running block no longer waits: it is counted).
void backlogStarted(const DispatchQueue* queue) {
    std::lock_guard<std::mutex> lock(backlogMutex);
    auto found = backlogs().find(queue);
    if (found == backlogs().end()) return;
    // Only the backlog shrinks here; the begin made at queuing stays open until the wrapper in
    // enqueue calls end after the block.
    --found->second.queued;
    forgetIfUnused(queue, found->second);
}
}  // namespace

// With 3 blocks queued, the start of a wait calls end 3 times. A block queued meanwhile raises
// setAside to 4 without a begin, and the end of the wait calls begin 4 times, which matches the 4
// ends those blocks make later. In nested waits only the outermost one changes the count.
void SerialQueueBacklog::callingThreadWaitsForClock(bool waiting) {
    std::lock_guard<std::mutex> lock(backlogMutex);
    for (const DispatchQueue* queue : runningQueues) {
        if (!queue->isSerial()) continue;
        auto& backlog = backlogs()[queue];
        if (waiting) {
            if (backlog.clockWaits++ > 0) continue;
            backlog.setAside = backlog.queued;
            for (long i = 0; i < backlog.setAside; ++i) WorkTracker::end();
        } else {
            if (backlog.clockWaits == 0 || --backlog.clockWaits > 0) continue;
            for (long i = 0; i < backlog.setAside; ++i) WorkTracker::begin();
            backlog.setAside = 0;
            forgetIfUnused(queue, backlog);
        }
    }
}

std::shared_ptr<DispatchQueue> DispatchQueue::main() {
    static auto queue = std::make_shared<DispatchQueue>(Kind::Main, "com.apple.main-thread");
    return queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::global(Priority priority) {
    static auto high = std::make_shared<DispatchQueue>(Kind::Global, "com.apple.root.high-priority");
    static auto normal = std::make_shared<DispatchQueue>(Kind::Global, "com.apple.root.default-priority");
    static auto low = std::make_shared<DispatchQueue>(Kind::Global, "com.apple.root.low-priority");
    // All four queues submit to the same pool and pass it no priority, so the choice affects only
    // identity and label.
    static auto background = std::make_shared<DispatchQueue>(Kind::Global, "com.apple.root.background-priority");
    switch (priority) {
        case Priority::High: return high;
        case Priority::Low: return low;
        case Priority::Background: return background;
        default: return normal;
    }
}

std::shared_ptr<DispatchQueue> DispatchQueue::createSerial(const std::string& label) {
    auto queue = std::make_shared<DispatchQueue>(Kind::Serial, label);
    queue->target_ = global(Priority::Default);
    return queue;
}

std::string DispatchQueue::currentLabel() {
    if (!runningQueues.empty()) return runningQueues.back()->label();
    // Blocks posted to the main queue push no Running entry, so an empty stack on the main thread
    // stands for the main queue.
    return NSThread::isMainThread() ? main()->label() : "";
}

void DispatchQueue::setTarget(std::shared_ptr<DispatchQueue> target) {
    // A null target or a queue of another kind is ignored. A drain already handed to the old
    // target stays there; the new one is used from the next drain on.
    if (kind_ == Kind::Serial && target) target_ = std::move(target);
}

bool DispatchQueue::isCurrent() const {
    if (kind_ == Kind::Main) return NSThread::isMainThread();
    // The whole stack counts, not just its top: a block on a serial queue is also on that queue's
    // global target, so sync to either runs in place.
    for (const DispatchQueue* q : runningQueues)
        if (q == this) return true;
    return false;
}

void DispatchQueue::async(std::function<void()> block) { enqueue(std::move(block), true); }

void DispatchQueue::enqueue(std::function<void()> block, bool tracked) {
    switch (kind_) {
        case Kind::Main:
            NSRunLoop::main()->post(std::move(block));
            return;
        case Kind::Global: {
            if (tracked) WorkTracker::begin();
            auto self = std::static_pointer_cast<DispatchQueue>(shared_from_this());
            ThreadPool::shared().submit([self, tracked, block = std::move(block)] {
                {
                    Running running(self.get());
                    if (tracked) {
                        WorkTracker::Holding holding;
                        block();
                    } else {
                        block();
                    }
                }
                if (tracked) WorkTracker::end();
            });
            return;
        }
        case Kind::Serial: {
            // Must come before the push: a drain already running could otherwise start the block
            // before it is counted, and backlogStarted would find nothing to take off.
            if (tracked) backlogQueued(this);
            bool start;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // The bare this relies on the drain, whose self keeps the queue alive while blocks
                // are pending.
                pending_.push_back([this, tracked, block = std::move(block)] {
                    if (tracked) {
                        backlogStarted(this);
                        {
                            WorkTracker::Holding holding;
                            block();
                        }
                        WorkTracker::end();
                    } else {
                        block();
                    }
                });
                // Only the caller that finds no drain under way starts one, which keeps the queue
                // to one block at a time.
                start = !draining_;
                draining_ = true;
            }
            if (start) {
                auto self = std::static_pointer_cast<DispatchQueue>(shared_from_this());
                // The drain is untracked because its blocks are counted one by one; counting it
                // too would keep work in hand while a block waits for the clock.
                target_->enqueue([self] { self->drain(); }, false);
            }
            return;
        }
    }
}

void DispatchQueue::drain() {
    Running running(this);
    for (;;) {
        std::function<void()> block;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The empty check and the clearing of draining_ share one lock, so a concurrent
            // enqueue either has its block seen here or starts a new drain.
            if (pending_.empty()) {
                draining_ = false;
                return;
            }
            block = std::move(pending_.front());
            pending_.pop_front();
        }
        // Runs without the lock, so the block can queue more work on this same queue.
        block();
    }
}

void DispatchQueue::sync(std::function<void()> block) {
    if (isCurrent() || (kind_ == Kind::Main && NSThread::isMainThread())) {
        block();
        return;
    }
    struct State {
        std::mutex mutex;
        std::condition_variable signal;
        std::atomic<bool> done{false};
        std::exception_ptr failure;
    };
    // Shared, since the worker still uses the mutex and the signal after done is set, when the
    // waiter may already have returned.
    auto state = std::make_shared<State>();
    // block can be captured by reference because sync does not return before done is set.
    async([state, &block] {
        try {
            block();
        } catch (...) {
            state->failure = std::current_exception();
        }
        {
            // Setting done under the mutex keeps a waiter from missing the signal between its
            // check and its sleep.
            std::lock_guard<std::mutex> lock(state->mutex);
            state->done = true;
        }
        state->signal.notify_all();
        Clock::shared().notify();
    });
    if (NSThread::isMainThread()) {
        // The main thread waits through the clock: on the manual clock it moves the clock on
        // while the block waits for it (a poll that sleeps), instead of hanging.
        Clock::shared().waitUntil([&] { return state->done.load(); }, std::numeric_limits<double>::infinity());
    } else {
        std::unique_lock<std::mutex> lock(state->mutex);
        state->signal.wait(lock, [&] { return state->done.load(); });
    }
    if (state->failure) std::rethrow_exception(state->failure);
}

void DispatchQueue::after(double delay, std::function<void()> block) {
    if (kind_ == Kind::Main) {
        NSRunLoop::main()->addTimer(delay, std::move(block));
        return;
    }
    auto self = std::static_pointer_cast<DispatchQueue>(shared_from_this());
    // The delay runs on the main run loop whatever the queue; the block joins its queue only when
    // the timer fires.
    NSRunLoop::main()->addTimer(delay, [self, block = std::move(block)]() mutable { self->async(std::move(block)); });
}
