// An app's file list: its letter sections and index, the file behind each row, and where a
// catalogued file lies on the device.
#include <gtest/gtest.h>

#include "AppDelegate.h"
#include "AppsTableViewController.h"
#include "AudioFile.h"
#include "CoreDataHelper.h"
#include "ClassRegistry.h"
#include "FileListHarness.h"
#include "LSApplicationProxy.h"
#include "NSFileManager.h"
#include "NSManagedObjectContext.h"
#include "NSString.h"
#include "QueuedAudioFile.h"
#include "TrovixFile.h"

using nlohmann::json;
using Sections = std::vector<std::pair<std::string, std::vector<std::string>>>;

namespace {
std::string uuid(int n) { return "C0000000-0000-0000-0000-00000000000" + std::to_string(n); }

std::shared_ptr<NSIndexPath> at(long section, long row) { return NSIndexPath::indexPathForRowInSection(row, section); }

std::string nameAt(ContentTableViewController& list, long section, long row) {
    auto file = std::dynamic_pointer_cast<TrovixFile>(list.getItemAtPosition(at(section, row)));
    return file ? file->fileName().value_or("") : "(nil)";
}

// The platform's proxies as a system answers them that registers each bundle by the place its
// links lead to: the device's own reading of the installed apps, with links resolved in the
// bundle path.
class ResolvingProxies : public LSApplicationProxyClass {
public:
    std::shared_ptr<LSApplicationProxy> applicationProxyForIdentifier(const std::string& bundleIdentifier) override {
        auto proxy = LSApplicationProxyClass::applicationProxyForIdentifier(bundleIdentifier);
        if (!proxy) return nullptr;
        auto data = proxy->dataContainerURL();
        return std::make_shared<LSApplicationProxy>(bundleIdentifier,
                                                    NSString::stringByResolvingSymlinksInPath(proxy->bundleURL()->path()),
                                                    data ? data->path() : "");
    }
};

// The resolving proxies known by name in place of the usual class while this lives.
struct ResolvingProxiesInPlace {
    std::shared_ptr<Class> usual = ClassRegistry::lookup("LSApplicationProxy");
    ResolvingProxiesInPlace() { ClassRegistry::registerClass(std::make_shared<ResolvingProxies>()); }
    ~ResolvingProxiesInPlace() { ClassRegistry::registerClass(usual); }
};
}  // namespace

TEST_F(FileListTest, FilesFallInLetterSectionsCountedAndFoundByOneRule) {
    struct Case {
        std::vector<std::string> names;
        Sections sections;
    };
    const std::vector<Case> cases{
        {{"1song.wav", "apple.wav", "Banana.wav", "beta.wav"},
         {{"#", {"1song.wav"}}, {"A", {"apple.wav"}}, {"B", {"Banana.wav", "beta.wav"}}}},
        // A sharp s upper-cases to "SS": its file is in a section of its own, and both files
        // of S show.
        {{"ßa.wav", "sb.wav", "st.wav"}, {{"S", {"sb.wav", "st.wav"}}, {"SS", {"ßa.wav"}}}},
        // A dotless i upper-cases to "I", the key of "ice" too.
        {{"ıslak.wav", "jam.wav", "ice.wav"}, {{"I", {"ice.wav", "ıslak.wav"}}, {"J", {"jam.wav"}}}},
        {{"9.wav", "0zero.wav", "Zulu.wav"}, {{"#", {"0zero.wav", "9.wav"}}, {"Z", {"Zulu.wav"}}}},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        installTones(uuid(static_cast<int>(i)), "Case" + std::to_string(i), "com.example.case" + std::to_string(i), cases[i].names);
    launchAndSearch();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        auto list = openApp(0, static_cast<int>(i));
        ASSERT_NE(list, nullptr);
        json screen = show();
        EXPECT_EQ(screen["controller"], "ContentTableViewController");
        EXPECT_EQ(screen["nav"]["title"], "Case" + std::to_string(i));
        EXPECT_EQ(sectionsOnScreen(), cases[i].sections);
        std::vector<std::string> index;
        for (const auto& [title, rows] : cases[i].sections) index.push_back(title);
        EXPECT_EQ(screen["index"], json(index));
        for (const auto& section : screen["sections"])
            for (const auto& row : section["rows"]) {
                EXPECT_EQ(row["detail"], "");        // the test tone has no title tag
                EXPECT_EQ(row["badge"], "0:01");
                EXPECT_EQ(row["accessory"], "detail");
            }
        EXPECT_EQ(run("back"), "");
    }
}

TEST_F(FileListTest, NamesThatDifferInCaseShareASectionAndEmptyNamesCountNowhere) {
    installTones(uuid(1), "Apples", "com.example.apples", {"apple.wav", "Apple.wav"});
    launchAndSearch();
    auto list = openApp();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->sectionsSorted(), std::vector<std::string>{"A"});
    EXPECT_EQ(list->sections().at("A"), 2);
    std::set<std::string> shown{nameAt(*list, 0, 0), nameAt(*list, 0, 1)};
    EXPECT_EQ(shown, (std::set<std::string>{"apple.wav", "Apple.wav"}));

    list->updateSectionsArray(std::nullopt);
    list->updateSectionsArray(std::string());
    EXPECT_EQ(list->sections().size(), 1u);
    EXPECT_EQ(list->sections().at("A"), 2);
}

TEST_F(FileListTest, ARowOutsideTheSectionsHasNoFileAndItsCellNoText) {
    installTones(uuid(1), "Two", "com.example.two", {"a.wav", "b.wav"});
    launchAndSearch();
    auto list = openApp();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->sectionsSorted(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(list->getItemAtPosition(nullptr), nullptr);
    for (auto [section, row] : std::vector<std::pair<long, long>>{{-1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, -1}, {7, 7}}) {
        SCOPED_TRACE(std::to_string(section) + " " + std::to_string(row));
        EXPECT_EQ(list->getItemAtPosition(at(section, row)), nullptr);
        auto url = list->getURLFromIndexPath(at(section, row));
        ASSERT_NE(url, nullptr);
        EXPECT_TRUE(url->isFileURL());
        EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(url->path()));
    }
    auto cell = list->tableViewCellForRowAtIndexPath(list->tableView().get(), at(5, 0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel()->text(), "");
}

TEST_F(FileListTest, ANewRecordDropsTheFilesSortedFromTheOldOne) {
    installTones(uuid(1), "Alpha", "com.example.alpha", {"a1.wav", "a2.wav"});
    installTones(uuid(2), "Bravo", "com.example.bravo", {"b1.wav", "b2.wav"});
    launchAndSearch();
    auto list = openApp(0, 0);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(nameAt(*list, 0, 0), "a1.wav");
    auto apps = shell.delegate()->appsTableViewController();
    auto bravo = std::dynamic_pointer_cast<TrovixApp>(
        apps->coreDataHelper()->fetchedResultsController()->objectAtIndexPath(at(1, 0)));
    ASSERT_NE(bravo, nullptr);
    // The new record before its sections are counted: no row comes from the old one's files.
    list->setTrovixApp(bravo);
    EXPECT_EQ(nameAt(*list, 0, 0), "(nil)");
    list->updateSectionsArray();
    EXPECT_EQ(nameAt(*list, 0, 0), "b1.wav");
    EXPECT_EQ(nameAt(*list, 0, 1), "b2.wav");
}

TEST_F(FileListTest, EveryRowsURLNamesItsFileWhateverKindOfAppHoldsIt) {
    DeviceApps apps(shell.device());
    const TestDevice& device = shell.device();
    // A user app: files beside the .app, in a subfolder, and in its data container.
    std::string root = installTones(uuid(1), "User", "com.example.user", {"beside.wav"});
    device.copyIn(tone(), DeviceApps::stored(root) + "/User.app/Sounds/inside.wav");
    std::string data = apps.dataContainer("D0000000-0000-0000-0000-000000000001", "com.example.user");
    device.copyIn(tone(), DeviceApps::stored(data) + "/Documents/saved.wav");
    // A system app and a stashed app: files inside the .app.
    std::string system = apps.systemApp("Sys", "com.example.system",
                                        "<key>CFBundleDisplayName</key><string>Sys</string>");
    device.copyIn(tone(), system + "/system.wav");
    std::string stashed = apps.stashedApp("Stashed", "com.example.stashed",
                                          "<key>CFBundleDisplayName</key><string>Stashed</string>");
    device.copyIn(tone(), DeviceApps::stored(stashed) + "/stashed.wav");
    // A user app whose bundle folder is a link into the stash: the search walks the folder
    // that holds the link's target, and the list reads it the same way.
    apps.writeInfo("/var/stash/Moved/Linked.app", "com.example.linked",
                   "<key>CFBundleDisplayName</key><string>Linked</string>");
    device.copyIn(tone(), "/private/var/stash/Moved/Linked.app/linked.wav");
    device.mkdirs("/private/var/containers/Bundle/Application/" + uuid(9));
    device.link("/private/var/containers/Bundle/Application/" + uuid(9) + "/Linked.app", "/var/stash/Moved/Linked.app");
    launchAndSearch();

    auto helper = shell.delegate()->appsTableViewController()->coreDataHelper();
    size_t checked = 0;
    std::set<std::string> appsSeen;
    for (const auto& object : helper->fetchedResultsController()->fetchedObjects()) {
        auto app = std::dynamic_pointer_cast<TrovixApp>(object);
        auto list = std::make_shared<ContentTableViewController>();
        list->initWithTrovixApp(app);
        appsSeen.insert(app->appName().value_or(""));
        for (const auto& file : app->trovixFiles()) {
            SCOPED_TRACE(app->appName().value_or("") + " " + file->fileName().value_or(""));
            auto url = list->getURLFromTrovixFile(file);
            ASSERT_NE(url, nullptr);
            EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(url->path())) << url->path();
            EXPECT_EQ(NSString::lastPathComponent(url->path()), file->fileName().value_or(""));
            ++checked;
        }
    }
    EXPECT_EQ(appsSeen, (std::set<std::string>{"Linked", "Stashed", "Sys", "User"}));
    EXPECT_EQ(checked, 6u);
}

TEST_F(FileListTest, AnAppWhoseProxyNamesAFolderUnderVarDbStashIsReadInsideItsBundle) {
    // The stash folder of later systems: /var/stash leads into /var/db/stash, where the app
    // lies beside a stray file, with a data container of its own. The device's reading lists
    // the app under /var/stash/Applications; its proxy names the place the links lead to.
    DeviceApps apps(shell.device());
    const TestDevice& device = shell.device();
    const std::string stash = "/var/db/stash/_.Ab12Cd";
    apps.writeInfo(stash + "/Applications/Hidden.app", "com.example.hidden", "<key>CFBundleDisplayName</key><string>Hidden</string>");
    device.link("/private/var/stash", "db/stash/_.Ab12Cd");
    device.copyIn(tone(), "/private" + stash + "/Applications/Hidden.app/Sounds/inside.wav");
    device.copyIn(tone(), "/private" + stash + "/Applications/beside.wav");
    std::string data = apps.dataContainer("D0000000-0000-0000-0000-000000000001", "com.example.hidden");
    device.copyIn(tone(), DeviceApps::stored(data) + "/Documents/saved.wav");
    ResolvingProxiesInPlace proxies;
    ASSERT_EQ(LSApplicationProxy::applicationProxyForIdentifier("com.example.hidden")->bundleURL()->path(),
              stash + "/Applications/Hidden.app");

    // The search walks the bundle itself and no data container: only the file inside it.
    launchAndSearch();
    auto list = openApp();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(sectionsOnScreen(), (Sections{{"I", {"inside.wav"}}}));
    auto file = std::dynamic_pointer_cast<TrovixFile>(list->getItemAtPosition(at(0, 0)));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->fileRelativePath().value_or(""), "Sounds");
    // The list finds it in the same place, and a tap plays it from there.
    std::string path = stash + "/Applications/Hidden.app/Sounds/inside.wav";
    EXPECT_EQ(list->getAppPathFromTrovixFileIncludingApp(file, false), stash + "/Applications/Hidden.app");
    EXPECT_EQ(list->getURLFromTrovixFile(file)->path(), path);
    ASSERT_EQ(run("tap 0 0"), "");
    ASSERT_EQ(run("wait 0.25"), "");
    json playing = show()["playback"];
    ASSERT_FALSE(playing.is_null());
    EXPECT_EQ(playing["url"], NSURL::fileURLWithPath(path)->absoluteString());
    EXPECT_EQ(playing["playing"], true);
}

TEST_F(FileListTest, TheAppPathOfEachKindOfFileRecord) {
    DeviceApps apps(shell.device());
    std::string root = installTones(uuid(1), "User", "com.example.user", {"x.wav"});
    std::string data = apps.dataContainer("D0000000-0000-0000-0000-000000000001", "com.example.user");
    std::string system = apps.systemApp("Sys", "com.example.system");
    std::string stashed = apps.stashedApp("Stashed", "com.example.stashed");
    launchAndSearch();
    auto context = shell.delegate()->appsTableViewController()->coreDataHelper()->managedObjectContext();

    auto app = [&](std::optional<std::string> bundleID) {
        auto record = context->insertNewObject<TrovixApp>("AudioApp");
        record->setBundleID(bundleID);
        return record;
    };
    auto found = [&](const std::shared_ptr<TrovixApp>& owner, long locationType) {
        auto file = context->insertNewObject<AudioFile>("AudioFile");
        file->setFileName(std::string("f.wav"));
        file->setLocationType(NSNumber::make(locationType));
        file->setTrovixApp(owner);
        return std::static_pointer_cast<GenericTrovixFile>(file);
    };
    auto queued = [&](const std::shared_ptr<TrovixApp>& owner) {
        auto file = context->insertNewObject<QueuedAudioFile>("QueuedAudioFile");
        file->setFileName(std::string("q.wav"));
        file->setTrovixApp(owner);
        return std::static_pointer_cast<GenericTrovixFile>(file);
    };
    auto user = app("com.example.user");
    // Paths as the device shows them: links resolved, /private/var as /var.
    std::string bundle = root + "/User.app";
    std::string beside = root;
    struct Case {
        std::string what;
        std::shared_ptr<GenericTrovixFile> file;
        bool includingApp;
        std::optional<std::string> path;
    };
    const std::vector<Case> cases{
        {"bundle file", found(user, 1), false, beside},
        {"bundle file with the app", found(user, 1), true, bundle},
        {"data-container file", found(user, 2), false, data},
        {"queued file (a bundle file)", queued(user), false, beside},
        {"system app", found(app("com.example.system"), 1), false, system},
        {"stashed app", found(app("com.example.stashed"), 1), false, stashed},
        {"file without app", found(nullptr, 1), false, std::nullopt},
        {"app without identifier", found(app(std::nullopt), 1), false, std::nullopt},
        {"queued file without app", queued(nullptr), false, std::nullopt},
        {"app not installed", found(app("com.example.gone"), 1), false, std::nullopt},
        {"no file", nullptr, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ContentTableViewController::getAppPathFromTrovixFileIncludingApp(c.file, c.includingApp), c.path);
    }
    // A file with an empty relative path lies directly in the app path; without an app path the
    // URL is absolute and names no file.
    auto list = std::make_shared<ContentTableViewController>();
    list->initWithTrovixApp(user);
    auto direct = std::dynamic_pointer_cast<TrovixFile>(found(user, 1));
    direct->setFileRelativePath(std::string(""));
    EXPECT_EQ(list->getURLFromTrovixFile(direct)->path(), beside + "/f.wav");
    direct->setFileRelativePath(std::string("Sounds/Loud"));
    EXPECT_EQ(list->getURLFromTrovixFile(direct)->path(), beside + "/Sounds/Loud/f.wav");
    auto orphan = list->getURLFromTrovixFile(found(nullptr, 1));
    EXPECT_TRUE(orphan->isFileURL());
    EXPECT_EQ(orphan->path().front(), '/');
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(orphan->path()));
}
