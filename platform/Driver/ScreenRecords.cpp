#include "ScreenRecords.h"

#include <mutex>

namespace {
std::mutex recordsMutex;
std::map<std::string, ScreenRecords::Provider>& providers() {
    static std::map<std::string, ScreenRecords::Provider> map;
    return map;
}
}  // namespace

void ScreenRecords::setProvider(const std::string& name, Provider provider) {
    std::lock_guard<std::mutex> lock(recordsMutex);
    providers()[name] = std::move(provider);
}

void ScreenRecords::removeProvider(const std::string& name) {
    std::lock_guard<std::mutex> lock(recordsMutex);
    providers().erase(name);
}

std::map<std::string, std::string> ScreenRecords::snapshot() {
    std::map<std::string, Provider> copy;
    {
        std::lock_guard<std::mutex> lock(recordsMutex);
        copy = providers();
    }
    std::map<std::string, std::string> out;
    for (auto& [name, provider] : copy)
        if (provider) out[name] = provider();
    return out;
}
