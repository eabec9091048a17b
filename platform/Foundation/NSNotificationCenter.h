#pragma once
// The default notification centre: observers by name and (optionally) sender, delivered on
// the posting thread, in the order they were added.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "NSNotification.h"

class NSNotificationCenter : public NSObject {
public:
    using Handler = std::function<void(const std::shared_ptr<NSNotification>&)>;
    static std::shared_ptr<NSNotificationCenter> defaultCenter();

    // Adds an observer; an empty name matches every name, a nil sender every sender. The
    // observer is held weakly: once it is gone its handler is no longer called. A nil observer
    // (a handler on its own) stays until its token is removed.
    uint64_t addObserver(const std::shared_ptr<NSObject>& observer, Handler handler, const std::string& name,
                         const id& sender = nullptr);
    void removeObserver(NSObject* observer);
    void removeObserver(NSObject* observer, const std::string& name, NSObject* sender = nullptr);
    void removeObserverToken(uint64_t token);

    void postNotification(const std::shared_ptr<NSNotification>& notification);
    void postNotificationName(const std::string& name, id object, std::shared_ptr<NSDictionary> userInfo = nullptr);

    std::string className() const override { return "NSNotificationCenter"; }

private:
    struct Entry {
        uint64_t token;
        NSObject* observerKey;
        std::weak_ptr<NSObject> observer;
        bool hasObserver;
        Handler handler;
        std::string name;
        NSObject* sender;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
    uint64_t nextToken_ = 1;
};
