#pragma once
// The threads behind the global queues. A block never waits for a free thread: when every
// thread is busy (or blocked) a new one starts, as the platform grows its pool.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class ThreadPool {
public:
    static ThreadPool& shared();
    void submit(std::function<void()> block);

private:
    void work();
    std::mutex mutex_;
    std::condition_variable available_;
    std::deque<std::function<void()>> blocks_;
    int threads_ = 0;
    int idle_ = 0;
};
