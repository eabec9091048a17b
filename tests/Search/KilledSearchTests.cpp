// A search cut off by the kernel: the real velmora, driven by a script on a generated device,
// is killed with SIGKILL in the middle of one app's bundle pass or data pass; the next start
// answers the incomplete-search prompt with OK, and the partial search must leave every file of
// every app catalogued exactly once. (The fault this guards against: a record saved complete
// by its bundle pass kept a later partial search from ever walking the app's data folder.)
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "ALApplicationList.h"
#include "AppDelegate.h"
#include "CoreDataHelper.h"
#include "DeviceApps.h"
#include "NSFetchRequest.h"
#include "NSManagedObjectContext.h"
#include "NSString.h"
#include "NSURL.h"
#include "TestDevice.h"
#include "TrovixApp.h"
#include "TrovixFile.h"
#include "VelmoraRun.h"

namespace {

using Catalogue = std::map<std::string, std::map<std::string, int>>;   // app -> "location:path" -> times stored

struct InstalledApp {
    std::string container, data;   // host paths of the folder that holds the .app and of the data container
};

// Apps in the iOS 10 layout, each with a data container, without files yet.
std::map<std::string, InstalledApp> install(const TestDevice& device, const std::vector<std::string>& identifiers) {
    DeviceApps installer(device);
    installer.installAppList();
    device.mkdirs("/private/var/mobile/Library/Caches");
    device.mkdirs("/private/var/mobile/Library/Preferences");
    device.mkdirs("/private/var/mobile/Media");
    std::map<std::string, InstalledApp> out;
    for (size_t a = 0; a < identifiers.size(); ++a) {
        char uuid[64];
        std::snprintf(uuid, sizeof uuid, "C0FFEE00-0000-0000-0000-%012zu", a);
        std::string name = "App" + std::to_string(a);
        std::string bundle = installer.userApp(uuid, name, identifiers[a],
                                               "<key>CFBundleDisplayName</key><string>" + name + "</string>");
        std::snprintf(uuid, sizeof uuid, "DA7A0000-0000-0000-0000-%012zu", a);
        out[identifiers[a]] = {device.host(DeviceApps::stored(NSString::stringByDeletingLastPathComponent(bundle))),
                               device.host(DeviceApps::stored(installer.dataContainer(uuid, identifiers[a])))};
    }
    return out;
}

// WAV files in nested folders beside the .app and in the data container's Documents; adds
// them to the expected catalogue.
void addFiles(const InstalledApp& app, int bundleFiles, int dataFiles, std::map<std::string, int>& expected) {
    std::string tone = TestDevice::fixture("tone.wav");
    auto copy = [&](const std::string& root, const std::string& relative) {
        std::filesystem::create_directories(std::filesystem::path(root + "/" + relative).parent_path());
        std::filesystem::copy_file(tone, root + "/" + relative);
    };
    for (int f = 0; f < bundleFiles; ++f) {
        std::string relative = "Sounds/" + std::to_string(f % 5) + "/b" + std::to_string(f) + ".wav";
        copy(app.container, relative);
        expected["1:" + relative] = 1;
    }
    for (int f = 0; f < dataFiles; ++f) {
        std::string relative = "Documents/d" + std::to_string(f) + ".wav";
        copy(app.data, relative);
        expected["2:" + relative] = 1;
    }
}

// The installed apps in the order a search walks them.
std::vector<std::string> searchOrder() {
    auto list = AppDelegate::appList();
    return list ? list->applications()->allKeys() : std::vector<std::string>{};
}

std::string storeHostPath(const TestDevice& device) {
    auto helper = CoreDataHelper::make();
    helper->setInitialDirectoryPath();
    return device.host(DeviceApps::stored(helper->storeURL()->path()));
}

// The stored completeness flag of an app's record: -1 without a record (or store), else 0 or 1.
int storedCompleteness(const std::string& storePath, const std::string& identifier) {
    sqlite3* db = nullptr;
    int complete = -1;
    if (sqlite3_open_v2(storePath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 1000);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT ZTROVIXAPP_SEARCHCOMPLETE FROM ZTROVIXAPP WHERE ZTROVIXAPP_BUNDLEID = ?", -1, &s,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(s, 1, identifier.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(s) == SQLITE_ROW) complete = sqlite3_column_int(s, 0);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return complete;
}

// Waits until the store shows `identifier` with that completeness, then kills the run at once.
// False when the run ended first or nothing came within a minute.
bool killWhen(VelmoraRun& run, const std::string& storePath, const std::string& identifier, int completeness) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until && !run.ended()) {
        if (storedCompleteness(storePath, identifier) == completeness) {
            run.kill(SIGKILL);
            return WIFSIGNALED(run.status()) && WTERMSIG(run.status()) == SIGKILL;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    run.kill(SIGKILL);
    return false;
}

Catalogue stored() {
    auto helper = CoreDataHelper::make();
    helper->setInitialDirectoryPath();
    helper->setEntityName("AudioApp");
    Catalogue out;
    auto context = helper->managedObjectContext();
    std::shared_ptr<NSError> error;
    for (const auto& object : context->executeFetchRequest(NSFetchRequest::fetchRequestWithEntityName("AudioApp"), &error)) {
        auto app = std::dynamic_pointer_cast<TrovixApp>(object);
        auto& files = out[app->bundleID().value_or("?")];
        for (const auto& file : app->trovixFiles()) {
            std::string folder = file->fileRelativePath().value_or("");
            ++files[std::to_string(Numbers::integerValue(file->locationType())) + ":" + (folder.empty() ? "" : folder + "/") +
                    file->fileName().value_or("")];
        }
    }
    return out;
}

}  // namespace

TEST(KilledSearch, APartialSearchAfterAKillCataloguesEveryFileOnce) {
    struct Case {
        const char* pass;
        int victimBundleFiles, victimDataFiles;
        int killAtCompleteness;   // of the app the kill waits for (below)
        bool waitForAppBefore;    // the app walked just before the victim, or the victim itself
    } cases[] = {
        // The app before the victim is complete: the victim's bundle pass has begun.
        {"bundle pass", 1500, 4, 1, true},
        // The victim's record is saved incomplete by its bundle pass: its data pass has begun.
        {"data pass", 4, 1500, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pass);
        TestDevice device;
        std::vector<std::string> identifiers = {"com.killed.alpha", "com.killed.bravo", "com.killed.charlie", "com.killed.delta"};
        auto installed = install(device, identifiers);
        // The victim is the third app walked, so that the list is not empty at the next start.
        auto order = searchOrder();
        ASSERT_EQ(order.size(), identifiers.size());
        Catalogue expected;
        for (const auto& identifier : identifiers) {
            bool isVictim = identifier == order[2];
            addFiles(installed[identifier], isVictim ? c.victimBundleFiles : 3, isVictim ? c.victimDataFiles : 2, expected[identifier]);
        }
        std::string victim = order[2];
        ASSERT_EQ(expected[victim].size(), static_cast<size_t>(c.victimBundleFiles + c.victimDataFiles));
        std::string store = storeHostPath(device);

        // First start: the first-search prompt, OK, and the kill in the middle of the search.
        VelmoraRun first(device.root(), "wait 2.1\nalert 1\nidle\nquit\n");
        ASSERT_TRUE(killWhen(first, store, c.waitForAppBefore ? order[1] : victim, c.killAtCompleteness))
            << "the search ended before it could be killed in the " << c.pass << "\n" << first.describe();
        Catalogue left = stored();
        if (c.waitForAppBefore) {
            EXPECT_EQ(left.count(victim), 0u);   // nothing of an interrupted pass is saved
        } else {
            ASSERT_EQ(left.count(victim), 1u);
            EXPECT_EQ(left[victim].size(), static_cast<size_t>(c.victimBundleFiles));
            EXPECT_EQ(storedCompleteness(store, victim), 0);
        }

        // Second start: the incomplete-search prompt, OK: a partial search.
        VelmoraRun second(device.root(), "wait 2.1\nshow\nalert 1\nidle\nshow\nquit\n");
        ASSERT_TRUE(second.finish()) << second.describe();
        std::string screens = second.output();
        EXPECT_NE(screens.find("Incomplete search"), std::string::npos) << screens;
        EXPECT_NE(screens.find("Partial Search Complete"), std::string::npos) << screens;
        EXPECT_EQ(stored(), expected);
        for (const auto& identifier : identifiers) EXPECT_EQ(storedCompleteness(store, identifier), 1) << identifier;
    }
}
