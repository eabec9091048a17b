/*
 * Keeps one list of weak references, oldest first, under a mutex; add drops the dead ones before
 * it appends, and newest searches from the end.
 */
#include "PlayerRegistry.h"

namespace {
std::mutex mutex;
std::vector<std::weak_ptr<NSObject>>& players() {
    static std::vector<std::weak_ptr<NSObject>> list;
    return list;
}
}  // namespace

void PlayerRegistry::add(const std::shared_ptr<NSObject>& player) {
    std::lock_guard<std::mutex> lock(mutex);
    auto& list = players();
    std::erase_if(list, [](const std::weak_ptr<NSObject>& p) { return p.expired(); });
    list.push_back(player);
}

std::shared_ptr<NSObject> PlayerRegistry::newest() {
    std::lock_guard<std::mutex> lock(mutex);
    auto& list = players();
    // lock() tests and retains in one step, so the player cannot vanish before it is returned.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (auto player = it->lock()) return player;
    return nullptr;
}
