#pragma once
// The application delegate: starts the app (its folders, the catalogue store, the four tabs
// with their screens and Core Data helpers, the banner-ad controller, the settings' default
// values, the ads), answers the lifecycle calls and handed-in files, and is the object every
// screen reaches for the shared Core Data helper, the other tabs, the app-list library, the
// launching of other apps and the search-completed flag file.
#include <cstdint>
#include <memory>
#include <string>

#include "ALApplicationList.h"
#include "AdBannerViewDelegate.h"
#include "AdInterstitialDelegate.h"
#include "UIApplicationDelegate.h"
#include "UIResponder.h"

class AboutViewController;
class AdInterstitial;
class AppsTableViewController;
class BannerAdController;
class CoreDataHelper;
class FilesTableViewController;
class QueueTableViewController;
class UITabBarController;
class UIWindow;

class AppDelegate : public UIResponder,
                    public UIApplicationDelegate,
                    public AdInterstitialDelegate,
                    public AdBannerViewDelegate {
public:
    // The build's flavour number (other flavours of the engine have their own).
    static constexpr unsigned kApplicationFlavour = 4;

    // Sets the banner's ad-unit identifier setting and the flavour number.
    virtual void init();

    // The shared application's delegate when it is an AppDelegate, else nullptr.
    static std::shared_ptr<AppDelegate> sharedDelegate();

    // Start-up, on the main thread; answers YES.
    bool applicationDidFinishLaunchingWithOptions(UIApplication* application,
                                                  const std::shared_ptr<NSDictionary>& launchOptions) override;
    // Registers the default values of the settings bundle's entries with the standard user
    // defaults (values the user stored take precedence).
    void registerDefaultsFromSettingsBundle();
    // Opens the folder of the handed-in file in the Files tab, whatever the URL's scheme.
    bool applicationOpenURLOptions(UIApplication* application, const std::shared_ptr<NSURL>& url,
                                   const std::shared_ptr<NSDictionary>& options) override;
    void applicationWillResignActive(UIApplication* application) override;
    // Stops playback in the Apps screen's open file list and in the Queue screen.
    virtual void applicationWillResignActive_helper();
    void applicationDidEnterBackground(UIApplication*) override {}
    void applicationWillEnterForeground(UIApplication*) override {}
    void applicationDidBecomeActive(UIApplication*) override {}
    void applicationWillTerminate(UIApplication*) override {}

    // The app-list library's shared list; nullptr when the library or its class is missing.
    // The library, once opened, stays open.
    static std::shared_ptr<ALApplicationList> appList();
    // Brings the app with that bundle identifier to the front through SpringBoard services;
    // nothing happens when the framework or its launch function is missing.
    static void launch(const std::string& bundleIdentifier);
    // ".Velmora+searchCompleted" relative to the shared Core Data helper's directoryPath; nil
    // before start-up has set it.
    static std::shared_ptr<NSURL> getSearchCompletedFlagFilePath();

    // The ads: the ad start queued by start-up, and the interstitial shown 10 seconds after
    // it has arrived.
    void startAds();
    void showInterstitial();
    void interstitialDidReceiveAd(AdInterstitial* interstitial) override;
    void interstitialDidFailToReceiveAdWithError(AdInterstitial*, const std::shared_ptr<NSError>&) override {}
    void interstitialWillDismissScreen(AdInterstitial*) override {}
    void adViewDidFailToReceiveAdWithError(AdBannerView*, const std::shared_ptr<NSError>&) override {}

    // The interstitial's ad-unit identifier, a setting of the process taken from the build
    // (empty in this build: the interstitial then uses the banner's).
    static std::string interstitialAdUnitID();
    static void setInterstitialAdUnitID(const std::string& identifier);

    // The app's temporary folder: the system's temporary directory joined with the main
    // bundle's identifier.
    static std::string temporaryFolderPath();

    std::shared_ptr<UIWindow> window() const { return window_; }
    void setWindow(std::shared_ptr<UIWindow> window) { window_ = std::move(window); }
    std::shared_ptr<CoreDataHelper> cdh() const { return cdh_; }
    void setCdh(std::shared_ptr<CoreDataHelper> helper) { cdh_ = std::move(helper); }
    std::shared_ptr<UITabBarController> tabBarController() const { return tabBarController_; }
    void setTabBarController(std::shared_ptr<UITabBarController> controller) { tabBarController_ = std::move(controller); }
    std::shared_ptr<AppsTableViewController> appsTableViewController() const { return appsTableViewController_; }
    void setAppsTableViewController(std::shared_ptr<AppsTableViewController> screen) { appsTableViewController_ = std::move(screen); }
    std::shared_ptr<FilesTableViewController> filesView() const { return filesView_; }
    void setFilesView(std::shared_ptr<FilesTableViewController> screen) { filesView_ = std::move(screen); }
    std::shared_ptr<QueueTableViewController> queue() const { return queue_; }
    void setQueue(std::shared_ptr<QueueTableViewController> screen) { queue_ = std::move(screen); }
    std::shared_ptr<AboutViewController> aboutView() const { return aboutView_; }
    void setAboutView(std::shared_ptr<AboutViewController> screen) { aboutView_ = std::move(screen); }
    unsigned application() const { return application_; }
    void setApplication(unsigned flavour) { application_ = flavour; }
    bool fileSearchIsActive() const { return fileSearchIsActive_; }
    void setFileSearchIsActive(bool active) { fileSearchIsActive_ = active; }

    std::string className() const override { return "AppDelegate"; }

    static constexpr const char* kAppListLibraryPath = "/usr/lib/libapplist.dylib";
    static constexpr const char* kSpringBoardServicesPath =
        "/System/Library/PrivateFrameworks/SpringBoardServices.framework/SpringBoardServices";
    static constexpr const char* kSearchCompletedFlagFileName = ".Velmora+searchCompleted";
    static constexpr double kInterstitialDelay = 10.0;

protected:
    const MethodTable* methodTable() const override;

private:
    std::shared_ptr<BannerAdController> bannerAdController_;
    std::shared_ptr<AdInterstitial> interstitial_;
    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<CoreDataHelper> cdh_;
    std::shared_ptr<UITabBarController> tabBarController_;
    std::shared_ptr<AppsTableViewController> appsTableViewController_;
    std::shared_ptr<FilesTableViewController> filesView_;
    std::shared_ptr<QueueTableViewController> queue_;
    std::shared_ptr<AboutViewController> aboutView_;
    unsigned application_ = 0;
    bool fileSearchIsActive_ = false;
};
