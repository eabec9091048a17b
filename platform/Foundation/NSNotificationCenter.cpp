#include "NSNotificationCenter.h"

#include <algorithm>

std::shared_ptr<NSNotificationCenter> NSNotificationCenter::defaultCenter() {
    // The default center lives as long as the process: an observer torn down while the process
    // exits (a screen held by another static) still removes itself from it.
    static auto* center = new std::shared_ptr<NSNotificationCenter>(std::make_shared<NSNotificationCenter>());
    return *center;
}

uint64_t NSNotificationCenter::addObserver(const std::shared_ptr<NSObject>& observer, Handler handler,
                                           const std::string& name, const id& sender) {
    std::lock_guard<std::mutex> lock(mutex_);
    uint64_t token = nextToken_++;
    entries_.push_back({token, observer.get(), observer, observer != nullptr, std::move(handler), name, sender.get()});
    return token;
}

void NSNotificationCenter::removeObserver(NSObject* observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!observer) return;
    std::erase_if(entries_, [&](const Entry& e) { return e.observerKey == observer; });
}

void NSNotificationCenter::removeObserver(NSObject* observer, const std::string& name, NSObject* sender) {
    if (!observer) return;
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
    if (!notification) return;
    struct Target {
        uint64_t token;
        std::shared_ptr<NSObject> observer;   // kept alive while its handler runs
        Handler handler;
    };
    std::vector<Target> targets;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::erase_if(entries_, [](const Entry& e) { return e.hasObserver && e.observer.expired(); });
        for (const auto& e : entries_) {
            if (!e.name.empty() && e.name != notification->name()) continue;
            if (e.sender && e.sender != notification->object().get()) continue;
            auto observer = e.observer.lock();
            if (observer || !e.hasObserver) targets.push_back({e.token, observer, e.handler});
        }
    }
    for (auto& target : targets) {
        // An observer removed by an earlier handler of this same post hears nothing more.
        bool registered;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            registered = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.token == target.token; });
        }
        if (registered) target.handler(notification);
    }
}

void NSNotificationCenter::postNotificationName(const std::string& name, id object, std::shared_ptr<NSDictionary> userInfo) {
    postNotification(std::make_shared<NSNotification>(name, std::move(object), std::move(userInfo)));
}
