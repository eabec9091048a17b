/*
 * Runs the application object: launching, background tasks and URLs. A launch creates the delegate
 * by class name, installs it, and tells it that launching finished and then that the app is
 * active, before the main run loop starts. Background tasks are kept in a map from identifier to
 * expiry handler until they are ended or expire. One mutex guards the tasks, the registered
 * schemes and the opened URLs, and it is not recursive, so handlers and methods that lock it are
 * called without holding it.
 */
#include "UIApplication.h"

#include <algorithm>

#include "ClassRegistry.h"
#include "InstalledApplications.h"
#include "NSString.h"
#include "DispatchQueue.h"
#include "NSThread.h"
#include "NSLog.h"
#include "NSRunLoop.h"

std::shared_ptr<UIApplication> UIApplication::sharedApplication() {
    static auto application = std::make_shared<UIApplication>();
    return application;
}

UIBackgroundTaskIdentifier UIApplication::beginBackgroundTaskWithExpirationHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Identifiers count up from 1, so a new task does not get 0, the invalid value.
    UIBackgroundTaskIdentifier task = nextTask_++;
    tasks_[task] = std::move(handler);
    return task;
}

void UIApplication::endBackgroundTask(UIBackgroundTaskIdentifier task) {
    if (task == UIBackgroundTaskInvalid) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Ending an unknown or already ended task does nothing.
    tasks_.erase(task);
}

std::vector<UIBackgroundTaskIdentifier> UIApplication::openBackgroundTasks() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<UIBackgroundTaskIdentifier> out;
    for (const auto& [task, handler] : tasks_) out.push_back(task);
    return out;
}

void UIApplication::expireBackgroundTasks() {
    if (!NSThread::isMainThread()) {
        // Expiry handlers run on the main thread.
        auto self = std::static_pointer_cast<UIApplication>(shared_from_this());
        DispatchQueue::main()->async([self] { self->expireBackgroundTasks(); });
        return;
    }
    // The handlers are copied under the lock and run after it is released, because a handler
    // normally calls endBackgroundTask, which takes the same mutex. A task begun by a handler is
    // not in this copy and stays open.
    std::vector<std::pair<UIBackgroundTaskIdentifier, std::function<void()>>> expiring;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& [task, handler] : tasks_) expiring.emplace_back(task, handler);
    }
    for (auto& [task, handler] : expiring)
        if (handler) handler();
    // A task its handler did not end ends here: the system would not leave it running.
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [task, handler] : expiring) {
        // The erase returns 1 when the handler left the task open and 0 when it was ended, so the
        // log names just the leftovers.
        if (tasks_.erase(task)) NSLog("Background task %lu expired without being ended", static_cast<unsigned long>(task));
    }
}

bool UIApplication::openURL(const std::shared_ptr<NSURL>& url) {
    if (!url) return false;
    // Asked before locking, since canOpenURL takes the mutex itself. The answer affects the result
    // alone: the URL is recorded either way.
    bool can = canOpenURL(url);
    std::lock_guard<std::mutex> lock(mutex_);
    opened_.push_back(url->absoluteString());
    return can;
}

bool UIApplication::canOpenURL(const std::shared_ptr<NSURL>& url) {
    if (!url) return false;
    // Both sides of each comparison are lowercased, so "MyApp" registered matches "myapp:" in a
    // URL.
    std::string scheme = NSString::lowercaseString(url->scheme());
    if (scheme.empty()) return false;
    if (scheme == "http" || scheme == "https") return true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& registered : schemes_)
            if (NSString::lowercaseString(registered) == scheme) return true;
    }
    // The schemes the installed apps declare.
    for (const auto& app : InstalledApplications::latest()->applications())
        for (const auto& declared : app.urlSchemes)
            if (NSString::lowercaseString(declared) == scheme) return true;
    return false;
}

std::vector<std::string> UIApplication::openedURLs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return opened_;
}

bool UIApplicationLaunch(const std::string& delegateClassName, std::shared_ptr<NSDictionary> launchOptions) {
    auto app = UIApplication::sharedApplication();
    auto cls = NSClassFromString(delegateClassName);
    id instance = cls ? cls->newInstance() : nullptr;
    // Null for an unknown class, and also for a class that does not implement the delegate
    // protocol; both end the launch with false.
    auto delegate = std::dynamic_pointer_cast<UIApplicationDelegate>(instance);
    if (!delegate) {
        NSLog("Unable to instantiate the UIApplication delegate of class %@", delegateClassName);
        return false;
    }
    // Installed before the callbacks, so code they run can already reach the delegate through the
    // shared application.
    app->setDelegate(instance);
    delegate->applicationDidFinishLaunchingWithOptions(app.get(), launchOptions);
    delegate->applicationDidBecomeActive(app.get());
    return true;
}

int UIApplicationMain(int, char**, const std::string&, const std::string& delegateClassName,
                      std::shared_ptr<NSDictionary> launchOptions) {
    // A failed launch gives exit code 1 and the run loop is not entered.
    if (!UIApplicationLaunch(delegateClassName, std::move(launchOptions))) return 1;
    NSRunLoop::main()->run();
    return 0;
}
