#include "ClassRegistry.h"

#include <mutex>
#include <unordered_map>

namespace {
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
std::unordered_map<std::string, std::shared_ptr<Class>>& registry() {
    static auto* r = new std::unordered_map<std::string, std::shared_ptr<Class>>();
    return *r;
}
}  // namespace

void ClassRegistry::registerClass(const std::shared_ptr<Class>& cls) {
    std::lock_guard<std::mutex> lock(registryMutex());
    registry()[cls->name()] = cls;
}

void ClassRegistry::unregisterClass(const std::string& name) {
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().erase(name);
}

std::shared_ptr<Class> ClassRegistry::lookup(const std::string& name) {
    std::lock_guard<std::mutex> lock(registryMutex());
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}
