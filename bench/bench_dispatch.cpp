// dispatch.serial_overhead_us: the cost of one block sent to a serial queue and run, against
// nothing (the figure is the cost itself, in microseconds).
#include <atomic>

#include "BenchSupport.h"
#include "DispatchQueue.h"

int main() {
    auto queue = DispatchQueue::createSerial("bench.serial");
    queue->setTarget(DispatchQueue::global(DispatchQueue::Priority::High));
    const int blocks = Bench::size(200000, 2000);
    std::atomic<long> sum{0};
    double seconds = Bench::bestOf(5, [&] {
        for (int i = 0; i < blocks; ++i) queue->async([&sum, i] { sum.fetch_add(i, std::memory_order_relaxed); });
        queue->sync([] {});
    });
    Bench::figure("dispatch.serial_overhead_us", seconds / blocks * 1e6);
    return sum.load() > 0 ? 0 : 1;
}
