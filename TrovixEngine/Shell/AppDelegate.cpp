#include "AppDelegate.h"

#include <mutex>
#include <set>

#include "AboutViewController.h"
#include "AdInterstitial.h"
#include "AdNetwork.h"
#include "AdUnitIdentifiers.h"
#include "AppsTableViewController.h"
#include "BannerAdController.h"
#include "ContentTableViewController.h"
#include "CoreDataHelper.h"
#include "Device.h"
#include "DispatchQueue.h"
#include "DynamicLibrary.h"
#include "FilesTableViewController.h"
#include "NSArray.h"
#include "NSBundle.h"
#include "NSFileManager.h"
#include "NSLog.h"
#include "NSPathUtilities.h"
#include "NSPredicate.h"
#include "NSString.h"
#include "NSUserDefaults.h"
#include "QueueTableViewController.h"
#include "TrovixLocalizedString.h"
#include "UIApplication.h"
#include "UIImage.h"
#include "UINavigationController.h"
#include "UIScreen.h"
#include "UITabBarController.h"
#include "UIWindow.h"

namespace {
std::mutex interstitialSettingMutex;
std::string& interstitialSetting() {
    static std::string identifier = kBuildInterstitialAdUnitID;
    return identifier;
}

// The tab table: title key, icon and the icon when selected, in the order of the tab bar.
struct Tab {
    const char* title;
    const char* icon;
    const char* selectedIcon;
};
constexpr Tab kTabs[] = {
    {"Apps", "708-search", "708-search-selected"},
    {"Files", "710-folder", "710-folder-selected"},
    {"Queue", "1100-list-2", "1100-list-2-selected"},
    {"About", "724-info", "724-info-selected"},
};

std::shared_ptr<UIImage> tabImage(const std::shared_ptr<NSBundle>& engine, const std::string& name) {
    std::string path = engine ? engine->pathForResource(name, "png", "GenericTabs") : "";
    return path.empty() ? nullptr : UIImage::imageWithContentsOfFile(path);
}

// The settings plist of a bundle: Root.plist, else Root.inApp.plist; nil when neither reads.
std::shared_ptr<NSDictionary> settingsPlist(const std::string& bundlePath) {
    if (auto root = NSDictionary::dictionaryWithContentsOfFile(NSString::stringByAppendingPathComponent(bundlePath, "Root.plist")))
        return root;
    return NSDictionary::dictionaryWithContentsOfFile(NSString::stringByAppendingPathComponent(bundlePath, "Root.inApp.plist"));
}
}  // namespace

void AppDelegate::init() {
    BannerAdController::setBannerAdUnitID(kBuildBannerAdUnitID);
    application_ = kApplicationFlavour;
}

std::shared_ptr<AppDelegate> AppDelegate::sharedDelegate() {
    return std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegateObject());
}

std::string AppDelegate::interstitialAdUnitID() {
    std::lock_guard<std::mutex> lock(interstitialSettingMutex);
    return interstitialSetting();
}

void AppDelegate::setInterstitialAdUnitID(const std::string& identifier) {
    std::lock_guard<std::mutex> lock(interstitialSettingMutex);
    interstitialSetting() = identifier;
}

std::string AppDelegate::temporaryFolderPath() {
    auto main = NSBundle::mainBundle();
    return NSString::stringByAppendingPathComponent(NSTemporaryDirectory(), main ? main->bundleIdentifier() : "");
}

// ---- start-up

bool AppDelegate::applicationDidFinishLaunchingWithOptions(UIApplication*, const std::shared_ptr<NSDictionary>& launchOptions) {
    auto self = this->self<AppDelegate>();
    auto launchURL = launchOptions ? cast<NSURL>(launchOptions->objectForKey(UIApplicationLaunchOptionsURLKey)) : nullptr;

    cdh_ = CoreDataHelper::make();

    // The temporary folder starts empty. What is at its path goes, without following a link
    // that stands there: the link itself is removed, never the folder it points to.
    auto files = NSFileManager::defaultManager();
    std::string temporary = temporaryFolderPath();
    files->removeItemAtPath(temporary);
    std::shared_ptr<NSError> error;
    if (!files->createDirectoryAtPath(temporary, false, 0755, &error))
        NSLog("Cannot make the temporary folder %@: %@", temporary, error ? error->localizedDescription() : std::string());

    cdh_->setInitialDirectoryPath();
    if (auto directory = cdh_->directoryPath()) {
        bool folder = false;
        if (!files->fileExistsAtPath(directory->path(), &folder) || !folder)
            files->createDirectoryAtPath(directory->path(), false, 0755);
    }
    if (auto context = cdh_->managedObjectContext()) {
        std::shared_ptr<NSError> saveError;
        if (!context->save(&saveError)) NSLog("Unresolved error %@, %@", saveError, saveError ? id(saveError->userInfo()) : id());
    }

    window_ = UIWindow::make(UIScreen::mainScreen()->bounds());

    appsTableViewController_ = std::make_shared<AppsTableViewController>();
    appsTableViewController_->init();
    filesView_ = std::make_shared<FilesTableViewController>();
    filesView_->init();
    if (!launchURL) filesView_->defaultOpenFileView();

    appsTableViewController_->setCoreDataHelper(cdh_);
    cdh_->setFetchedResultsControllerDelegate(appsTableViewController_);
    cdh_->setSectionNameKeyPath("uppercaseFirstLetterOfName");
    cdh_->setEntityName("AudioApp");
    cdh_->setSortKeyNamesAndSorters(
        {{"appName", "localizedCaseInsensitiveCompare:"}, {"bundleID", "localizedCaseInsensitiveCompare:"}});
    cdh_->setPredicate(NSPredicate::predicateWithFormat("trovixFiles.@count > 0"));

    queue_ = std::make_shared<QueueTableViewController>();
    queue_->initWithStyle(UITableViewStyleGrouped);
    queue_->setUpListHelperFrom(cdh_);

    aboutView_ = std::make_shared<AboutViewController>();
    aboutView_->initWithStyleAndDisplayId(UITableViewStyleGrouped, 0);

    tabBarController_ = std::make_shared<UITabBarController>();
    tabBarController_->init();
    std::vector<std::shared_ptr<UIViewController>> navigations = {
        UINavigationController::make(appsTableViewController_), UINavigationController::make(filesView_),
        UINavigationController::make(queue_), UINavigationController::make(aboutView_)};
    tabBarController_->setViewControllers(navigations);

    for (size_t i = 0; i < navigations.size(); ++i) navigations[i]->tabBarItem()->setTitle(TrovixLocalizedString(kTabs[i].title));

    auto main = NSBundle::mainBundle();
    std::string enginePath = main ? main->pathForResource("TrovixEngine", "bundle") : "";
    auto engine = enginePath.empty() ? nullptr : NSBundle::bundleWithPath(enginePath);
    bool selectedImages = Device::shared().systemVersionFloat() >= 7.0f;
    for (size_t i = 0; i < navigations.size(); ++i) {
        auto item = navigations[i]->tabBarItem();
        item->setImage(tabImage(engine, kTabs[i].icon));
        if (selectedImages) item->setSelectedImage(tabImage(engine, kTabs[i].selectedIcon));
    }

    window_->setRootViewController(tabBarController_);
    auto banner = BannerAdController::sharedInstance();
    banner->wrapContentController(window_->rootViewController());
    bannerAdController_ = banner;
    window_->setRootViewController(banner);
    banner->setBannerPosition("bottom");

    window_->makeKeyAndVisible();

    fileSearchIsActive_ = false;
    queue_->setTabbarBadge(true);

    registerDefaultsFromSettingsBundle();

    std::weak_ptr<AppDelegate> weak = self;
    DispatchQueue::main()->async([weak] {
        if (auto delegate = weak.lock()) delegate->startAds();
    });
    return true;
}

void AppDelegate::registerDefaultsFromSettingsBundle() {
    auto main = NSBundle::mainBundle();
    std::string bundle = main ? main->pathForResource("Settings", "bundle") : "";
    if (bundle.empty() && main) bundle = main->pathForResource("InAppSettings", "bundle");
    if (bundle.empty()) {
        NSLog("Could not find Settings.bundle");
        return;
    }
    auto defaults = NSDictionary::make();
    auto settings = settingsPlist(bundle);
    auto specifiers = settings ? cast<NSArray>(settings->objectForKey("PreferenceSpecifiers")) : nullptr;
    if (specifiers)
        for (const auto& entry : specifiers->items()) {
            auto specifier = cast<NSDictionary>(entry);
            if (!specifier) continue;
            auto key = cast<NSString>(specifier->objectForKey("Key"));
            id value = specifier->objectForKey("DefaultValue");
            if (key && value) defaults->setObject(value, NSString::textOf(key));
        }
    NSUserDefaults::standardUserDefaults()->registerDefaults(defaults);
}

// ---- the ads

void AppDelegate::startAds() {
    auto banner = bannerAdController_;
    if (!banner) return;
    banner->restoreBannerForNetwork(AdNetwork::kName);
    auto view = banner->bannerView();
    if (!view || view->adUnitID().empty()) return;
    std::string identifier = interstitialAdUnitID();
    if (identifier.empty()) identifier = view->adUnitID();
    interstitial_ = AdInterstitial::initWithAdUnitID(identifier);
    interstitial_->setDelegate(self<AppDelegate>());
    interstitial_->loadRequest(banner->adRequest());
}

void AppDelegate::interstitialDidReceiveAd(AdInterstitial*) {
    std::weak_ptr<AppDelegate> weak = self<AppDelegate>();
    DispatchQueue::main()->after(kInterstitialDelay, [weak] {
        if (auto delegate = weak.lock()) delegate->showInterstitial();
    });
}

void AppDelegate::showInterstitial() {
    if (interstitial_ && bannerAdController_) interstitial_->presentFromRootViewController(bannerAdController_);
}

// ---- handed-in files and the lifecycle

bool AppDelegate::applicationOpenURLOptions(UIApplication*, const std::shared_ptr<NSURL>& url, const std::shared_ptr<NSDictionary>&) {
    std::string folder = NSString::stringByDeletingLastPathComponent(url ? url->path() : std::string());
    if (filesView_) filesView_->buildViewControllerStackFromPath(folder);
    if (tabBarController_) tabBarController_->setSelectedIndex(1);
    return true;
}

void AppDelegate::applicationWillResignActive(UIApplication*) {
    if (respondsToSelector("applicationWillResignActive_helper")) performSelector("applicationWillResignActive_helper");
}

void AppDelegate::applicationWillResignActive_helper() {
    if (appsTableViewController_)
        if (auto list = appsTableViewController_->contentTableViewController()) {
            list->pauseActiveSoundFile();
            list->stopSoundFile();
        }
    if (queue_) {
        queue_->pauseActiveSoundFile();
        queue_->stopSoundFile();
    }
}

const NSObject::MethodTable* AppDelegate::methodTable() const {
    static MethodTable table{nullptr,
                             {{"applicationWillResignActive_helper", [](NSObject* self, id) {
                                   static_cast<AppDelegate*>(self)->applicationWillResignActive_helper();
                                   return id();
                               }}}};
    return &table;
}

// ---- the services every screen reaches

std::shared_ptr<NSURL> AppDelegate::getSearchCompletedFlagFilePath() {
    auto delegate = sharedDelegate();
    auto helper = delegate ? delegate->cdh() : nullptr;
    auto directory = helper ? helper->directoryPath() : nullptr;
    if (!directory) return nullptr;
    return NSURL::URLWithStringRelativeToURL(kSearchCompletedFlagFileName, directory);
}

std::shared_ptr<ALApplicationList> AppDelegate::appList() {
    void* handle = DynamicLibrary::open(kAppListLibraryPath, DynamicLibrary::kLazy);
    if (!handle) {
        // A missing library is the ordinary case the callers report; one that is there and does
        // not load is worth a line, once.
        static auto* mutex = new std::mutex();
        static auto* reported = new std::set<std::string>();
        std::string error = NSString::stringByReplacingOccurrences(
            DynamicLibrary::lastError(), Device::shared().hostPath(kAppListLibraryPath), kAppListLibraryPath);
        std::lock_guard<std::mutex> lock(*mutex);
        if (NSFileManager::defaultManager()->fileExistsAtPath(kAppListLibraryPath) &&
            reported->insert(Device::shared().root() + "\n" + error).second)
            NSLog("Cannot load %@: %@", std::string(kAppListLibraryPath), error);
        return nullptr;
    }
    {
        // One reference per loaded library is kept for the process; repeated opens give theirs back.
        static auto* mutex = new std::mutex();
        static auto* held = new std::set<void*>();
        std::lock_guard<std::mutex> lock(*mutex);
        if (!held->insert(handle).second) DynamicLibrary::close(handle);
    }
    auto cls = std::dynamic_pointer_cast<ALApplicationListClass>(NSClassFromString("ALApplicationList"));
    return cls ? cls->sharedApplicationList() : nullptr;
}

void AppDelegate::launch(const std::string& bundleIdentifier) {
    void* handle = DynamicLibrary::open(kSpringBoardServicesPath, DynamicLibrary::kLazy);
    if (!handle) return;
    using LaunchFunction = int (*)(const char*, bool);
    if (auto function = reinterpret_cast<LaunchFunction>(DynamicLibrary::symbol(handle, "SBSLaunchApplicationWithIdentifier")))
        function(bundleIdentifier.c_str(), false);
    DynamicLibrary::close(handle);
}
