#include "NSThread.h"

#include <thread>

#include "Clock.h"

namespace {
std::thread::id& mainId() {
    static std::thread::id id = std::this_thread::get_id();
    return id;
}
// The first thread runs static initialisers: it is the main thread.
[[maybe_unused]] const std::thread::id initialMain = mainId();
}  // namespace

bool NSThread::isMainThread() { return std::this_thread::get_id() == mainId(); }
void NSThread::markMainThread() { mainId() = std::this_thread::get_id(); }
void NSThread::sleepForTimeInterval(double seconds) { Clock::shared().sleepFor(seconds); }
