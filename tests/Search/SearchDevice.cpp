/*
 * Builds a test device that is ready to be searched, runs searches on it and reads the results
 * back out of the store. The constructor hands one store helper to the Apps screen, the screen to
 * an app delegate and the delegate to the shared application; search() gives that same helper to a
 * new FileSearch. catalogue() and flags() fetch the app records through a copy of the helper and
 * turn them into plain maps that a test can compare. Files must be installed before the search
 * that is to find them.
 */
#include "SearchDevice.h"

#include "AppDelegate.h"
#include "AudioBuild.h"
#include "CoreDataHelper.h"
#include "FileSearch.h"
#include "HostLibraries.h"
#include "NSFetchRequest.h"
#include "NSFileManager.h"
#include "NSManagedObjectContext.h"
#include "NSNumber.h"
#include "NSPredicate.h"
#include "NSRunLoop.h"
#include "NSURL.h"
#include "TrovixApp.h"
#include "TrovixFile.h"
#include "UIApplication.h"

namespace {
std::string flagText(const std::shared_ptr<NSNumber>& n) { return n ? (n->boolValue() ? "YES" : "NO") : "nil"; }
}  // namespace

// The class declares device before apps, so the device is already built when apps is constructed
// on it; the declarations must keep that order.
SearchDevice::SearchDevice(const std::string& systemVersion, bool deaf) : device(systemVersion), apps(device) {
    AudioBuild::load();
    apps.installAppList();
    device.copyIn(hostMagicLibraryPath(), FileSearch::kMagicLibraryPath);
    NSFileManager::defaultManager()->createDirectoryAtPath("/var/mobile/Library/Caches/store", true);
    helper = CoreDataHelper::make();
    helper->setDirectoryPath(NSURL::URLWithSchemeHostPath("file", "localhost", "/var/mobile/Library/Caches/store/"));
    helper->setEntityName("AudioApp");
    helper->setSectionNameKeyPath("uppercaseFirstLetterOfName");
    helper->setSortKeyNamesAndSorters({{"appName", "localizedCaseInsensitiveCompare:"}, {"bundleID", "localizedCaseInsensitiveCompare:"}});
    // This filter belongs to the helper. catalogue() and flags() fetch by entity name alone, so
    // they also return app records that have no files.
    helper->setPredicate(NSPredicate::predicateWithFormat("trovixFiles.@count > 0"));
    screen = deaf ? std::make_shared<DeafAppsScreen>() : std::make_shared<RecordingAppsScreen>();
    screen->init();
    screen->setCoreDataHelper(helper);
    delegate = std::make_shared<AppDelegate>();
    delegate->setAppsTableViewController(screen);
    UIApplication::sharedApplication()->setDelegate(delegate);
}

SearchDevice::~SearchDevice() {
    // Queued main-loop work runs while the delegate and the members still exist; then the delegate
    // is taken out of the shared application, which outlives this object.
    NSRunLoop::main()->runUntilIdle();
    UIApplication::sharedApplication()->setDelegate(nullptr);
}

void SearchDevice::file(const std::string& devicePath, const std::string& fixture, const std::string& text) const {
    std::string stored = DeviceApps::stored(devicePath);
    // An empty fixture name selects text; when a fixture is named, text is ignored.
    if (fixture.empty()) device.write(stored, text);
    else device.copyIn(TestDevice::fixture(fixture), stored);
}

std::shared_ptr<FileSearch> SearchDevice::search(bool partial, const std::string& endSelector,
                                                 const std::optional<std::string>& oneApp) {
    auto search = FileSearch::initWithCoreDataHelper(helper);
    search->performSearchWithCallAtEndForOneApp(partial, endSelector, oneApp);
    // Without this, work the search queued on the main loop would still be pending when the caller
    // reads what the screen recorded.
    NSRunLoop::main()->runUntilIdle();
    return search;
}

std::map<std::string, std::set<std::string>> SearchDevice::catalogue() {
    auto context = helper->copy()->managedObjectContext();
    std::shared_ptr<NSError> error;
    std::map<std::string, std::set<std::string>> out;
    for (const auto& object : context->executeFetchRequest(NSFetchRequest::fetchRequestWithEntityName("AudioApp"), &error)) {
        auto app = std::dynamic_pointer_cast<TrovixApp>(object);
        // Taking the entry here, before the loop, lists an app without files with an empty set.
        // Records without an identifier share the key "?".
        auto& files = out[app->bundleID().value_or("?")];
        for (const auto& file : app->trovixFiles()) {
            std::string folder = file->fileRelativePath().value_or("");
            // Location type 2, folder "Documents" and name "d0.wav" give "2:Documents/d0.wav";
            // with an empty folder the slash is dropped too, giving "2:d0.wav". The set folds a
            // file stored twice into one entry.
            files.insert(std::to_string(Numbers::integerValue(file->locationType())) + ":" + (folder.empty() ? "" : folder + "/") +
                         file->fileName().value_or(""));
        }
    }
    return out;
}

std::map<std::string, std::pair<std::string, std::string>> SearchDevice::flags() {
    auto context = helper->copy()->managedObjectContext();
    std::shared_ptr<NSError> error;
    std::map<std::string, std::pair<std::string, std::string>> out;
    for (const auto& object : context->executeFetchRequest(NSFetchRequest::fetchRequestWithEntityName("AudioApp"), &error)) {
        auto app = std::dynamic_pointer_cast<TrovixApp>(object);
        out[app->bundleID().value_or("?")] = {flagText(app->searchComplete()), flagText(app->foundInSearch())};
    }
    return out;
}
