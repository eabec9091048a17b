/*
 * Sets up a test device, starts the app on it in the platform's order and takes it down again.
 * launch() installs its delegate on the shared application without going through the driver; run()
 * and show() then work on that app by driver commands. The device must outlive the delegate, so
 * the destructor lets the app go in its body, before the members are destroyed.
 */
#include "ShellHarness.h"

#include <sstream>

#include "BannerAdController.h"
#include "DeviceApps.h"
#include "FilesTableViewController.h"
#include "NSRunLoop.h"
#include "SystemMain.h"
#include "TrovixLocalizedString.h"
#include "UIActionSheet.h"
#include "UIAlertView.h"
#include "UIApplication.h"
#include "UINavigationController.h"

ShellHarness::ShellHarness(const std::string& systemVersion) : device_(std::make_unique<TestDevice>(systemVersion)) {
    // Registers the delegate's class, which the driver made below is given by name.
    SystemMain::load();
    TrovixLocalizedStrings::reset();
    device_->mkdirs("/private/var/mobile/Library/Caches");
    device_->mkdirs("/private/var/mobile/Library/Preferences");
    DeviceApps(*device_).installAppList();
    driver_ = std::make_unique<Driver>(SystemMain::kDelegateClassName);
}

ShellHarness::~ShellHarness() {
    // What the app left on the clock runs now, while its device is still there.
    NSRunLoop::main()->advanceClock(120);
    UIAlertView::dismissAllForTesting();
    UIActionSheet::dismissAllForTesting();
    // The application and the harness both hold the delegate, so both let go of it.
    UIApplication::sharedApplication()->setDelegate(nullptr);
    delegate_.reset();
    // Runs what letting go may have queued, while the device still exists.
    NSRunLoop::main()->runUntilIdle();
}

std::shared_ptr<AppDelegate> ShellHarness::launch(std::shared_ptr<NSDictionary> launchOptions,
                                                  const std::function<void()>& beforeStartUp) {
    auto app = UIApplication::sharedApplication();
    delegate_ = std::make_shared<AppDelegate>();
    delegate_->init();
    // The last chance to change what init set before start-up reads it.
    if (beforeStartUp) beforeStartUp();
    app->setDelegate(delegate_);
    delegate_->applicationDidFinishLaunchingWithOptions(app.get(), launchOptions);
    delegate_->applicationDidBecomeActive(app.get());
    NSRunLoop::main()->runUntilIdle();
    return delegate_;
}

std::shared_ptr<NSDictionary> ShellHarness::optionsWithURL(const std::string& url) {
    auto options = NSDictionary::make();
    options->setObject(NSURL::URLWithString(url), UIApplicationLaunchOptionsURLKey);
    return options;
}

std::string ShellHarness::run(const std::string& command) {
    std::ostringstream out;
    // The command's printed output is dropped, and only the error line is answered.
    return driver_->execute(command, out);
}

nlohmann::json ShellHarness::show() {
    std::ostringstream out;
    driver_->execute("show", out);
    // Throws if the driver printed something that is not JSON.
    return nlohmann::json::parse(out.str());
}

std::vector<std::string> ShellHarness::filesStack() const {
    std::vector<std::string> titles;
    // Without a launch, or without a navigation controller, the answer is an empty list.
    auto files = delegate_ ? delegate_->filesView() : nullptr;
    auto navigation = files ? files->navigationController() : nullptr;
    if (navigation)
        for (const auto& screen : navigation->viewControllers()) titles.push_back(screen->title());
    return titles;
}
