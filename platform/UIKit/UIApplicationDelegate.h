/*
 * Defines the callbacks through which the application reports launching, URLs and state changes to
 * its delegate. The defaults do nothing, so a delegate overrides just what it needs.
 */
#pragma once
#include "NSDictionary.h"
#include "NSURL.h"

class UIApplication;

inline const char* const UIApplicationLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";

// The application's delegate protocol; every method is optional.
class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunchingWithOptions(UIApplication*, const std::shared_ptr<NSDictionary>&) { return true; }
    // Unless overridden, the answer is false: the URL was not handled.
    virtual bool applicationOpenURLOptions(UIApplication*, const std::shared_ptr<NSURL>&, const std::shared_ptr<NSDictionary>&) {
        return false;
    }
    virtual void applicationWillResignActive(UIApplication*) {}
    virtual void applicationDidEnterBackground(UIApplication*) {}
    virtual void applicationWillEnterForeground(UIApplication*) {}
    virtual void applicationDidBecomeActive(UIApplication*) {}
    virtual void applicationWillTerminate(UIApplication*) {}
};
