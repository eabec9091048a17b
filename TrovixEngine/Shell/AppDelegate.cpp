#include "AppDelegate.h"

#include "CoreDataHelper.h"
#include "NSURL.h"

#include <mutex>
#include <set>

#include "Device.h"
#include "DynamicLibrary.h"
#include "NSFileManager.h"
#include "NSLog.h"
#include "NSString.h"
#include "UIApplication.h"

std::shared_ptr<AppDelegate> AppDelegate::sharedDelegate() {
    return std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegateObject());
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

std::shared_ptr<NSURL> AppDelegate::getSearchCompletedFlagFilePath() {
    auto delegate = sharedDelegate();
    auto helper = delegate ? delegate->cdh() : nullptr;
    auto folder = helper ? helper->directoryPath() : nullptr;
    if (!folder) return nullptr;
    return NSURL::URLWithStringRelativeToURL(".Velmora+searchCompleted", folder);
}
