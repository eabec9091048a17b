#include "NSNotificationCenter.h"

#include <algorithm>

std::shared_ptr<NSNotificationCenter> NSNotificationCenter::defaultCenter() {
    static auto center = std::make_shared<NSNotificationCenter>();
    return center;
}

uint64_t NSNotificationCenter::addObserver(const std::shared_ptr<NSObject>& observer, Handler handler,
                                           const std::string& name, const id& sender) {
    std::lock_guard<std::mutex> lock(mutex_);
    uint64_t token = nextToken_++;
    entries_.push_back({token, observer.get(), observer, std::move(handler), name, sender.get()});
    return token;
}

void NSNotificationCenter::removeObserver(NSObject* observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.observerKey == observer; });
}

void NSNotificationCenter::removeObserver(NSObject* observer, const std::string& name, NSObject* sender) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) {
        return e.observerKey == observer && (name.empty() || e.name == name) && (!sender || e.sender == sender);
    });
}

void NSNotificationCenter::removeObserverToken(uint64_t token) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.token == token; });
}

void NSNotificationCenter::postNotification(const std::shared_ptr<NSNotification>& notification) {
    std::vector<std::pair<std::shared_ptr<NSObject>, Handler>> targets;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::erase_if(entries_, [](const Entry& e) { return e.observer.expired(); });
        for (const auto& e : entries_) {
            if (!e.name.empty() && e.name != notification->name()) continue;
            if (e.sender && e.sender != notification->object().get()) continue;
            if (auto observer = e.observer.lock()) targets.emplace_back(observer, e.handler);
        }
    }
    for (auto& [observer, handler] : targets) handler(notification);
}

void NSNotificationCenter::postNotificationName(const std::string& name, id object, std::shared_ptr<NSDictionary> userInfo) {
    postNotification(std::make_shared<NSNotification>(name, std::move(object), std::move(userInfo)));
}
