#pragma once
// The application delegate: the object every screen reaches for the app-list library and the
// launching of other apps.
#include <memory>
#include <string>

#include "ALApplicationList.h"
#include "UIApplicationDelegate.h"
#include "UIResponder.h"

class AppsTableViewController;
class CoreDataHelper;
class NSURL;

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

    // The URL of the search-completed flag file: ".Velmora+searchCompleted" taken relative to the
    // shared Core Data helper's directoryPath; nil without a shared delegate or helper.
    static std::shared_ptr<NSURL> getSearchCompletedFlagFilePath();

    // The shared Core Data helper.
    std::shared_ptr<CoreDataHelper> cdh() const { return cdh_; }
    void setCdh(std::shared_ptr<CoreDataHelper> helper) { cdh_ = std::move(helper); }
    // The Apps screen, to which every search reports.
    std::shared_ptr<AppsTableViewController> appsTableViewController() const { return appsTableViewController_; }
    void setAppsTableViewController(std::shared_ptr<AppsTableViewController> screen) { appsTableViewController_ = std::move(screen); }
    // YES while a search runs (the Apps screen sets it).
    bool fileSearchIsActive() const { return fileSearchIsActive_; }
    void setFileSearchIsActive(bool active) { fileSearchIsActive_ = active; }

    std::string className() const override { return "AppDelegate"; }

    static constexpr const char* kAppListLibraryPath = "/usr/lib/libapplist.dylib";
    static constexpr const char* kSpringBoardServicesPath =
        "/System/Library/PrivateFrameworks/SpringBoardServices.framework/SpringBoardServices";

private:
    std::shared_ptr<CoreDataHelper> cdh_;
    std::shared_ptr<AppsTableViewController> appsTableViewController_;
    bool fileSearchIsActive_ = false;
};
