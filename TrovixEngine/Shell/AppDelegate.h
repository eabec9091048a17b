#pragma once
// The application delegate: the object every screen reaches for the app-list library and the
// launching of other apps.
#include <memory>
#include <string>

#include "ALApplicationList.h"
#include "UIApplicationDelegate.h"
#include "UIResponder.h"

class AppDelegate : public UIResponder, public UIApplicationDelegate {
public:
    // The shared application's delegate when it is an AppDelegate, else nullptr.
    static std::shared_ptr<AppDelegate> sharedDelegate();

    // The app-list library's shared list; nullptr when the library or its class is missing.
    // The library, once opened, stays open.
    static std::shared_ptr<ALApplicationList> appList();
    // Brings the app with that bundle identifier to the front through SpringBoard services;
    // nothing happens when the framework or its launch function is missing.
    static void launch(const std::string& bundleIdentifier);

    std::string className() const override { return "AppDelegate"; }

    static constexpr const char* kAppListLibraryPath = "/usr/lib/libapplist.dylib";
    static constexpr const char* kSpringBoardServicesPath =
        "/System/Library/PrivateFrameworks/SpringBoardServices.framework/SpringBoardServices";
};
