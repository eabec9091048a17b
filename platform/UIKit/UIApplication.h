#pragma once
// The shared application: its delegate, background tasks, URLs it was asked to open, the idle
// timer, and UIApplicationMain, which runs the main run loop.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "UIApplicationDelegate.h"
#include "UIResponder.h"

using UIBackgroundTaskIdentifier = uint64_t;
inline constexpr UIBackgroundTaskIdentifier UIBackgroundTaskInvalid = 0;

class UIApplication : public UIResponder {
public:
    static std::shared_ptr<UIApplication> sharedApplication();

    std::shared_ptr<UIApplicationDelegate> delegate() const { return delegate_; }
    // The delegate as an object (for messages by name); the same instance as delegate().
    id delegateObject() const { return delegateObject_; }
    void setDelegate(const id& delegate) {
        delegateObject_ = delegate;
        delegate_ = std::dynamic_pointer_cast<UIApplicationDelegate>(delegate);
    }

    UIBackgroundTaskIdentifier beginBackgroundTaskWithExpirationHandler(std::function<void()> handler);
    void endBackgroundTask(UIBackgroundTaskIdentifier task);
    std::vector<UIBackgroundTaskIdentifier> openBackgroundTasks();
    // The system's time for background work runs out: every open task's handler is called on
    // the main thread; a task its handler leaves open is ended after it.
    void expireBackgroundTasks();

    // Records the URL (openedURLs); nothing outside the process is reached.
    bool openURL(const std::shared_ptr<NSURL>& url);
    // YES for http, https, a registered scheme and every scheme an installed app declares
    // (CFBundleURLTypes); case is ignored.
    bool canOpenURL(const std::shared_ptr<NSURL>& url);
    void registerURLScheme(const std::string& scheme) { std::lock_guard<std::mutex> l(mutex_); schemes_.insert(scheme); }
    std::vector<std::string> openedURLs();

    // The status bar's orientation, as the platform numbers them (1 portrait, 2 upside down,
    // 3 landscape right, 4 landscape left). The screen's bounds stay in portrait.
    long statusBarOrientation() const { return statusBarOrientation_; }
    void setStatusBarOrientation(long orientation) { statusBarOrientation_ = orientation; }

    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }

    std::string className() const override { return "UIApplication"; }

private:
    std::shared_ptr<UIApplicationDelegate> delegate_;
    id delegateObject_;
    std::mutex mutex_;
    std::map<UIBackgroundTaskIdentifier, std::function<void()>> tasks_;
    UIBackgroundTaskIdentifier nextTask_ = 1;
    std::vector<std::string> opened_;
    std::set<std::string> schemes_;
    bool idleTimerDisabled_ = false;
    long statusBarOrientation_ = 1;
};

// Makes the shared application and the delegate of the class registered under that name,
// finishes launching with the options, and runs the main run loop until it is stopped.
int UIApplicationMain(int argc, char** argv, const std::string& principalClassName, const std::string& delegateClassName,
                      std::shared_ptr<NSDictionary> launchOptions = nullptr);
// Starts the application as UIApplicationMain does, without running the loop (the driver and
// tests run it themselves). Returns false when the delegate class is unknown.
bool UIApplicationLaunch(const std::string& delegateClassName, std::shared_ptr<NSDictionary> launchOptions = nullptr);
