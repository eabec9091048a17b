#include "ThreadPool.h"

#include <thread>

ThreadPool& ThreadPool::shared() {
    // Never destroyed: threads may still be finishing when the process exits.
    static ThreadPool* pool = new ThreadPool();
    return *pool;
}

void ThreadPool::submit(std::function<void()> block) {
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        blocks_.push_back(std::move(block));
        if (idle_ < static_cast<int>(blocks_.size()) && threads_ < 256) {
            ++threads_;
            start = true;
        }
    }
    if (start) std::thread([this] { work(); }).detach();
    else available_.notify_one();
}

void ThreadPool::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ++idle_;
        available_.wait(lock, [this] { return !blocks_.empty(); });
        --idle_;
        auto block = std::move(blocks_.front());
        blocks_.pop_front();
        lock.unlock();
        block();
        lock.lock();
    }
}
