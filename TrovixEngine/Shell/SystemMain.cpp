/*
 * Makes the classes that are looked up by name known before the application main loop needs them;
 * the delegate's factory calls init() itself, so a delegate created by name arrives already set
 * up.
 */
#include "SystemMain.h"

#include <mutex>

#include "AppDelegate.h"
#include "AudioBuild.h"
#include "ClassRegistry.h"
#include "ScreenshotMode.h"
#include "UIApplication.h"

void SystemMain::load() {
    static std::once_flag once;
    std::call_once(once, [] {
        AudioBuild::load();
        ScreenshotMode::registerClass();
        ClassRegistry::registerClass(std::make_shared<Class>(kDelegateClassName, [] {
            auto delegate = std::make_shared<AppDelegate>();
            delegate->init();
            return std::static_pointer_cast<NSObject>(delegate);
        }));
    });
}

int SystemMain::main(int argc, char** argv) {
    load();
    return UIApplicationMain(argc, argv, "", kDelegateClassName);
}
