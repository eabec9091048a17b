#pragma once
// The app started on a test device as the platform starts it (the delegate made and told
// init, then start-up), worked through the scripted driver, its screen read as the driver's
// JSON. Between init and start-up a test may change the process's settings (the ad units).
// At the end every delayed call still pending is run and the app is let go, so that nothing
// of one test reaches the next.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "AppDelegate.h"
#include "Driver.h"
#include "NSDictionary.h"
#include "TestDevice.h"

class ShellHarness {
public:
    // A device of that system version with the app's folders (Library/Caches, Preferences)
    // and the app-list library.
    explicit ShellHarness(const std::string& systemVersion = "10.3.3");
    ~ShellHarness();

    const TestDevice& device() const { return *device_; }
    // Starts the app; beforeStartUp runs after the delegate's init.
    std::shared_ptr<AppDelegate> launch(std::shared_ptr<NSDictionary> launchOptions = nullptr,
                                        const std::function<void()>& beforeStartUp = {});
    // The launch options of a launch with that URL.
    static std::shared_ptr<NSDictionary> optionsWithURL(const std::string& url);
    std::shared_ptr<AppDelegate> delegate() const { return delegate_; }

    // Runs one driver command; answers its error line ("" when it applied).
    std::string run(const std::string& command);
    nlohmann::json show();
    // The titles of the Files tab's navigation stack, bottom first.
    std::vector<std::string> filesStack() const;

private:
    std::unique_ptr<TestDevice> device_;
    std::unique_ptr<Driver> driver_;
    std::shared_ptr<AppDelegate> delegate_;
};
