/*
 * Appends launches to a process-wide list under one mutex and gives readers copies, so a caller
 * can walk the result while further launches are being recorded.
 */
#include "LaunchRecord.h"

#include <mutex>

namespace {
std::mutex& recordMutex() {
    static std::mutex m;
    return m;
}
std::vector<LaunchRecord::Launch>& recorded() {
    // Allocated once and not deleted, so the list stays usable while other static objects are
    // destroyed at exit.
    static auto* launches = new std::vector<LaunchRecord::Launch>();
    return *launches;
}
}  // namespace

void LaunchRecord::recordLaunch(const std::string& bundleIdentifier, bool suspended) {
    std::lock_guard<std::mutex> lock(recordMutex());
    recorded().push_back(Launch{bundleIdentifier, suspended});
}

std::vector<LaunchRecord::Launch> LaunchRecord::launches() {
    std::lock_guard<std::mutex> lock(recordMutex());
    return recorded();
}

size_t LaunchRecord::count() {
    std::lock_guard<std::mutex> lock(recordMutex());
    return recorded().size();
}

void LaunchRecord::clear() {
    std::lock_guard<std::mutex> lock(recordMutex());
    recorded().clear();
}
