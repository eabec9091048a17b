#pragma once
// Dispatch queues with the platform's semantics: the main queue (the main run loop), global
// concurrent queues by priority, and serial queues (FIFO, one block at a time) that run on a
// target queue.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "NSObject.h"

class DispatchQueue : public NSObject {
public:
    enum class Priority { High, Default, Low, Background };

    static std::shared_ptr<DispatchQueue> main();
    static std::shared_ptr<DispatchQueue> global(Priority priority = Priority::Default);
    static std::shared_ptr<DispatchQueue> createSerial(const std::string& label);
    // The label of the queue running the calling code ("" outside any queue).
    static std::string currentLabel();

    void setTarget(std::shared_ptr<DispatchQueue> target);
    const std::string& label() const { return label_; }
    bool isSerial() const { return kind_ == Kind::Serial; }

    void async(std::function<void()> block);
    // Waits until block has run on the queue. On the queue it is already on, runs it in place.
    void sync(std::function<void()> block);
    void after(double delay, std::function<void()> block);

    std::string className() const override { return "OS_dispatch_queue"; }
    std::string description() const override { return "<OS_dispatch_queue: " + label_ + ">"; }

    enum class Kind { Main, Global, Serial };
    DispatchQueue(Kind kind, std::string label) : kind_(kind), label_(std::move(label)) {}

private:
    // tracked: the block counts as work in hand (WorkTracker) until it has run.
    void enqueue(std::function<void()> block, bool tracked);
    void drain();
    bool isCurrent() const;
    Kind kind_;
    std::string label_;
    std::shared_ptr<DispatchQueue> target_;
    std::mutex mutex_;
    std::deque<std::function<void()>> pending_;
    bool draining_ = false;
};

using dispatch_queue_t = std::shared_ptr<DispatchQueue>;
inline void dispatch_async(const dispatch_queue_t& queue, std::function<void()> block) { queue->async(std::move(block)); }
inline void dispatch_sync(const dispatch_queue_t& queue, std::function<void()> block) { queue->sync(std::move(block)); }
inline void dispatch_after(double delay, const dispatch_queue_t& queue, std::function<void()> block) {
    queue->after(delay, std::move(block));
}
inline dispatch_queue_t dispatch_get_main_queue() { return DispatchQueue::main(); }
inline dispatch_queue_t dispatch_get_global_queue(DispatchQueue::Priority priority) { return DispatchQueue::global(priority); }
inline dispatch_queue_t dispatch_queue_create(const std::string& label) { return DispatchQueue::createSerial(label); }
