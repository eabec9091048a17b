/*
 * Checks the state the app is in after start-up: tabs and window, list helpers, the folder shown
 * in the Files tab, and the folders made on disk. Most tests build a harness, prepare the device
 * or the stored defaults, and only then launch, because start-up is what reads them. Results are
 * read from the driver's JSON, from the delegate's objects, or from the host's disk through the
 * device's path mapping. Incoming URLs are followed in two steps, the launch options first and the
 * open call after.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "AboutViewController.h"
#include "AppBundleCopy.h"
#include "AppsTableViewController.h"
#include "BannerAdController.h"
#include "ClassRegistry.h"
#include "CoreDataHelper.h"
#include "FilesTableViewController.h"
#include "LogCapture.h"
#include "NSRunLoop.h"
#include "NSUserDefaults.h"
#include "QueueTableViewController.h"
#include "ShellHarness.h"
#include "SystemMain.h"
#include "UINavigationController.h"
#include "UITabBarController.h"
#include "UIWindow.h"

namespace fs = std::filesystem;

namespace {
// Both are paths as the app sees them; host() turns them into paths on the machine that runs the
// tests.
constexpr const char* kTemporaryFolder = "/tmp/com.velmora.plus";
constexpr const char* kStoreFolder = "/var/mobile/Library/Caches/com.velmora.plus";

// Uses lstat, so a link is judged itself and not by its target. The mask drops the file type and
// keeps the permission bits. A missing path answers 0, which equals none of the expected modes.
mode_t modeOf(const std::string& hostPath) {
    struct stat st {};
    return ::lstat(hostPath.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}
}  // namespace

TEST(StartUp, TheRegisteredDelegateIsMadeWithItsInit) {
    // The class is looked up by name below, so it has to be registered first.
    SystemMain::load();
    auto cls = NSClassFromString(SystemMain::kDelegateClassName);
    ASSERT_NE(cls, nullptr);
    auto delegate = std::dynamic_pointer_cast<AppDelegate>(cls->newInstance());
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(delegate->application(), 4u);
    EXPECT_FALSE(BannerAdController::bannerAdUnitID().empty());
}

TEST(StartUp, FourTabsInTheirOrderUnderTheBannerController) {
    ShellHarness shell;
    // Started as the driver starts it, through the registered class.
    Driver driver(SystemMain::kDelegateClassName);
    // The shell supplies the device and its own driver reads the result: both drivers work on the
    // same shared application.
    ASSERT_TRUE(driver.launch());
    auto delegate = AppDelegate::sharedDelegate();
    ASSERT_NE(delegate, nullptr);
    auto screen = shell.show();

    const std::vector<std::pair<std::string, std::string>> tabs = {
        {"Apps", "708-search"}, {"Files", "710-folder"}, {"Queue", "1100-list-2"}, {"About", "724-info"}};
    // Stops the test on a wrong count, since the loop below indexes the items by position.
    ASSERT_EQ(screen["tabs"]["items"].size(), tabs.size());
    for (size_t i = 0; i < tabs.size(); ++i) {
        const auto& item = screen["tabs"]["items"][i];
        EXPECT_EQ(item["title"], tabs[i].first);
        EXPECT_EQ(item["image"], "/Applications/Velmora+.app/TrovixEngine.bundle/GenericTabs/" + tabs[i].second + ".png");
        EXPECT_EQ(item["selectedImage"],
                  "/Applications/Velmora+.app/TrovixEngine.bundle/GenericTabs/" + tabs[i].second + "-selected.png");
    }
    EXPECT_EQ(screen["tabs"]["selected"], 0);

    // Each tab's root screen at the bottom of its own navigation controller.
    const std::vector<std::string> roots = {"AppsTableViewController", "FilesTableViewController", "QueueTableViewController",
                                            "AboutViewController"};
    auto tabBar = delegate->tabBarController();
    ASSERT_EQ(tabBar->viewControllers().size(), roots.size());
    for (size_t i = 0; i < roots.size(); ++i) {
        auto navigation = std::dynamic_pointer_cast<UINavigationController>(tabBar->viewControllers()[i]);
        ASSERT_NE(navigation, nullptr);
        EXPECT_EQ(navigation->viewControllers().front()->className(), roots[i]);
    }
    EXPECT_EQ(delegate->queue()->tableViewStyle(), UITableViewStyleGrouped);
    EXPECT_EQ(delegate->aboutView()->tableViewStyle(), UITableViewStyleGrouped);
    EXPECT_EQ(delegate->aboutView()->displayId(), 0);
    // The apps list works on the delegate's own helper, not on a second one.
    EXPECT_EQ(delegate->appsTableViewController()->coreDataHelper(), delegate->cdh());
    EXPECT_FALSE(delegate->fileSearchIsActive());

    // The banner-ad controller is the window's root, wrapping the tab bar, its banner at the
    // bottom; the window is key.
    auto window = delegate->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isKeyWindow());
    auto banner = std::dynamic_pointer_cast<BannerAdController>(window->rootViewController());
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->contentController(), tabBar);
    EXPECT_EQ(banner->bannerPosition(), "bottom");
    EXPECT_EQ(shell.run("quit"), "");
}

TEST(StartUp, TheListHelpersAreConfiguredForAppsAndForTheQueue) {
    ShellHarness shell;
    auto delegate = shell.launch();
    auto apps = delegate->cdh();
    EXPECT_EQ(apps->entityName(), "AudioApp");
    EXPECT_EQ(apps->sectionNameKeyPath(), "uppercaseFirstLetterOfName");
    // The pairs apply in order: apps of the same name are ordered by bundle ID.
    EXPECT_EQ(apps->sortKeyNamesAndSorters(),
              (CoreDataHelper::SortPairs{{"appName", "localizedCaseInsensitiveCompare:"}, {"bundleID", "localizedCaseInsensitiveCompare:"}}));
    ASSERT_NE(apps->predicate(), nullptr);
    EXPECT_EQ(apps->fetchedResultsControllerDelegate(), delegate->appsTableViewController());

    auto queue = delegate->queue()->coreDataHelper();
    ASSERT_NE(queue, nullptr);
    // The two lists differ in entity, sections and sorting, so they must not share one helper.
    EXPECT_NE(queue, apps);
    EXPECT_EQ(queue->entityName(), "QueuedAudioFile");
    EXPECT_EQ(queue->sectionNameKeyPath(), "QueueType");
    // Album first, then track number within the album; the file name settles what is left.
    EXPECT_EQ(queue->sortKeyNamesAndSorters(), (CoreDataHelper::SortPairs{{"id3tag.album", "localizedCaseInsensitiveCompare:"},
                                                                         {"id3tag.trackNumber", "compare:"},
                                                                         {"fileName", "localizedCaseInsensitiveCompare:"}}));
    EXPECT_EQ(queue->predicate(), nullptr);
    EXPECT_EQ(queue->fetchedResultsControllerDelegate(), delegate->queue());
    // The background helper is a copy made on the queue, sectioned by queue type.
    auto background = delegate->queue()->coreDataHelperBackground();
    ASSERT_NE(background, nullptr);
    // It must be an object apart from the queue's own helper, though set up for the same entity
    // and sections.
    EXPECT_NE(background, queue);
    EXPECT_EQ(background->entityName(), "QueuedAudioFile");
    EXPECT_EQ(background->sectionNameKeyPath(), "QueueType");
}

TEST(StartUp, SelectedTabImagesOnlyFromSystemSeven) {
    struct Case {
        std::string version;
        bool selected;
    };
    // 7.0 is the first version with selected images, and 6.1.3 lies just below it. The plain image
    // is expected in each of the three.
    for (const auto& c : std::vector<Case>{{"6.1.3", false}, {"7.0", true}, {"10.3.3", true}}) {
        SCOPED_TRACE(c.version);
        ShellHarness shell(c.version);
        shell.launch();
        auto screen = shell.show();
        ASSERT_EQ(screen["tabs"]["items"].size(), 4u);
        for (const auto& item : screen["tabs"]["items"]) {
            EXPECT_TRUE(item["image"].is_string());
            EXPECT_EQ(item["selectedImage"].is_string(), c.selected);
        }
    }
}

TEST(StartUp, TheDefaultFolderOpensOnlyWithoutALaunchURL) {
    struct Case {
        std::string name;
        std::string lastPath;   // stored before start-up ("" for none)
        bool launchURL;
        std::vector<std::string> stack;
    };
    // The stack holds one screen for each part of the path, with the root at the bottom:
    // /var/mobile/Media/Downloads gives five. With nothing stored the folder is /var/mobile. A
    // launch URL leaves the tab at the root even when a path is stored.
    const std::vector<Case> cases = {
        {"no last path", "", false, {"/", "var", "mobile"}},
        {"a stored last path", "/var/mobile/Media/Downloads", false, {"/", "var", "mobile", "Media", "Downloads"}},
        {"the root stored", "/", false, {"/"}},
        {"launched with a URL", "/var/mobile/Media/Downloads", true, {"/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShellHarness shell;
        // The harness has already made the device, and the app has not started, so start-up finds
        // this value.
        if (!c.lastPath.empty()) NSUserDefaults::standardUserDefaults()->setObject(NSStr(c.lastPath), "lastPath");
        shell.launch(c.launchURL ? ShellHarness::optionsWithURL("file:///var/mobile/Media/song.mp3") : nullptr);
        EXPECT_EQ(shell.filesStack(), c.stack);
        // Opening the default folder fills the Files tab without selecting it; the Apps tab stays
        // in front.
        EXPECT_EQ(shell.show()["tabs"]["selected"], 0);
    }
}

TEST(StartUp, AHandedInFileOpensItsFolderInTheFilesTab) {
    ShellHarness shell;
    shell.launch(ShellHarness::optionsWithURL("file:///var/mobile/Media/song.mp3"));
    // The launch options alone open no folder. That is left to the open-url call that follows.
    ASSERT_EQ(shell.filesStack(), (std::vector<std::string>{"/"}));

    ASSERT_EQ(shell.run("open-url file:///var/mobile/Media/song.mp3"), "");
    // Lets the work queued by the open call run before the stack is read.
    ASSERT_EQ(shell.run("idle"), "");
    EXPECT_EQ(shell.filesStack(), (std::vector<std::string>{"/", "var", "mobile", "Media"}));
    auto screen = shell.show();
    EXPECT_EQ(screen["tabs"]["selected"], 1);
    EXPECT_EQ(screen["controller"], "FilesTableViewController");
    EXPECT_EQ(screen["nav"]["title"], "Media");

    // A second file pushes its folder's stack on top of what the tab shows.
    ASSERT_EQ(shell.run("open-url file:///var/mobile/Documents/tone.m4r"), "");
    ASSERT_EQ(shell.run("idle"), "");
    // The four screens already there stay, and three more come on top without a second root, which
    // makes the depth 7.
    EXPECT_EQ(shell.filesStack(), (std::vector<std::string>{"/", "var", "mobile", "Media", "var", "mobile", "Documents"}));
    EXPECT_EQ(shell.show()["nav"]["depth"], 7);
}

TEST(StartUp, EveryURLIsTreatedAsAFileInAFolder) {
    struct Case {
        std::string url;
        std::vector<std::string> stack;
    };
    // The scheme and the host play no part, the last part of the path is taken as the file and
    // dropped, and %20 is decoded to a space. For /a.mp3 only the root is left, so nothing is
    // pushed.
    const std::vector<Case> cases = {
        {"filza://localhost/var/mobile/a.mp3", {"/", "var", "mobile"}},
        {"file:///a.mp3", {"/"}},
        {"myfile:///var/b%20c/d.m4a", {"/", "var", "b c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        ShellHarness shell;
        auto delegate = shell.launch(ShellHarness::optionsWithURL(c.url));
        auto app = UIApplication::sharedApplication();
        // Called on the delegate directly so that its answer can be checked; the run loop is then
        // turned by hand.
        EXPECT_TRUE(delegate->applicationOpenURLOptions(app.get(), NSURL::URLWithString(c.url), NSDictionary::make()));
        NSRunLoop::main()->runUntilIdle();
        EXPECT_EQ(shell.filesStack(), c.stack);
        // The Files tab comes to the front even when the file lies in the root and the stack did
        // not grow.
        EXPECT_EQ(shell.show()["tabs"]["selected"], 1);
    }
}

TEST(StartUp, TheTemporaryFolderStartsEmptyAndALinkThereIsRemovedItself) {
    struct Case {
        std::string name;
        // Runs on the finished device but before the launch, to leave there what start-up has to
        // deal with.
        std::function<void(const TestDevice&)> prepare;
    };
    const std::vector<Case> cases = {
        {"nothing there", [](const TestDevice&) {}},
        {"a folder left from the last run",
         [](const TestDevice& d) {
             d.write(std::string(kTemporaryFolder) + "/zip/old.zip", "zip");
             d.write(std::string(kTemporaryFolder) + "/images/cover.jpg", "jpg");
         }},
        {"a link to a folder of the user",
         [](const TestDevice& d) {
             d.write("/private/var/mobile/Keep/precious.m4a", "music");
             // The temporary folder's own path becomes a link to the user's folder, so clearing
             // through it would delete the music.
             d.link(kTemporaryFolder, "/var/mobile/Keep");
         }},
        {"a file", [](const TestDevice& d) { d.write(kTemporaryFolder, "a file"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShellHarness shell;
        c.prepare(shell.device());
        shell.launch();
        std::string host = shell.device().host(kTemporaryFolder);
        // symlink_status does not follow links, so a link that was still there would fail this
        // check even with a folder behind it.
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(host)));
        EXPECT_TRUE(fs::is_empty(host));
        EXPECT_EQ(modeOf(host), 0755u);
        // What the link pointed to is untouched.
        if (c.name == "a link to a folder of the user") {
            EXPECT_TRUE(fs::exists(shell.device().host("/private/var/mobile/Keep/precious.m4a")));
        }
    }
}

TEST(StartUp, TheStoreFolderIsMadeOnceAndTheStoreOpened) {
    struct Case {
        std::string name;
        bool existing;
        mode_t mode;
    };
    // The existing folder has mode 0700, unlike the 0755 of a new one, so a folder that was made
    // again or had its mode changed would show.
    for (const auto& c : std::vector<Case>{{"new", false, 0755}, {"kept as it is", true, 0700}}) {
        SCOPED_TRACE(c.name);
        ShellHarness shell;
        std::string host = shell.device().host(kStoreFolder);
        if (c.existing) {
            // create_directories leaves the mode to the process's umask, so it is set explicitly
            // afterwards.
            fs::create_directories(host);
            ::chmod(host.c_str(), 0700);
        }
        auto delegate = shell.launch();
        EXPECT_TRUE(fs::is_directory(host));
        EXPECT_EQ(modeOf(host), c.mode);
        EXPECT_TRUE(fs::exists(host + "/Velmora.sqldata"));
        // The flag file's URL is taken relative to the store folder's URL, which names the
        // folder without a closing separator: the flag lies beside the folder, the same each time.
        auto flag = AppDelegate::getSearchCompletedFlagFilePath();
        ASSERT_NE(flag, nullptr);
        EXPECT_TRUE(flag->isFileURL());
        EXPECT_EQ(flag->path(), "/var/mobile/Library/Caches/.Velmora+searchCompleted");
        // A second call must give the same URL, as the flag is found again by it.
        EXPECT_EQ(AppDelegate::getSearchCompletedFlagFilePath()->absoluteString(), flag->absoluteString());
    }
}

TEST(StartUp, NoFlagFileBeforeStartUp) {
    // Covers two states: no delegate at all, and then a delegate that was told init but has not
    // started.
    UIApplication::sharedApplication()->setDelegate(nullptr);
    EXPECT_EQ(AppDelegate::getSearchCompletedFlagFilePath(), nullptr);
    auto delegate = std::make_shared<AppDelegate>();
    delegate->init();
    UIApplication::sharedApplication()->setDelegate(delegate);
    EXPECT_EQ(AppDelegate::getSearchCompletedFlagFilePath(), nullptr);
    // Taken off again, so that the next test does not find this delegate on the shared
    // application.
    UIApplication::sharedApplication()->setDelegate(nullptr);
}

TEST(StartUp, AMissingTabIconLeavesItsTabWithoutAnImage) {
    ShellHarness shell;
    // Mounted before the launch, because the tabs take their images at start-up. Being declared
    // after the shell, the copy is unmounted before the shell is taken down. Its Settings.bundle
    // is kept, so start-up finds the settings it normally reads.
    AppBundleCopy bundle(true);
    // One tab loses its plain image and another its selected one, to show that the two are looked
    // up independently: About keeps its selected image and Queue its plain one.
    bundle.remove("TrovixEngine.bundle/GenericTabs/724-info.png");
    bundle.remove("TrovixEngine.bundle/GenericTabs/1100-list-2-selected.png");
    shell.launch();
    auto items = shell.show()["tabs"]["items"];
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[3]["image"].is_null());
    EXPECT_TRUE(items[3]["selectedImage"].is_string());
    EXPECT_TRUE(items[2]["image"].is_string());
    EXPECT_TRUE(items[2]["selectedImage"].is_null());
    // A tab whose files were left alone still has its image.
    EXPECT_TRUE(items[0]["image"].is_string());
}

TEST(StartUp, GoesOnWhenTheTemporaryFolderCannotBeMade) {
    ShellHarness shell;
    // The system's temporary directory is a file: nothing can be made in it.
    fs::remove_all(shell.device().host("/tmp"));
    shell.device().write("/tmp", "not a folder");
    // Begins before the launch, since the message is written during start-up.
    LogCapture log;
    auto delegate = shell.launch();
    EXPECT_EQ(log.count("Cannot make the temporary folder /tmp/com.velmora.plus"), 1u);
    // The tabs and the queue's background helper show that the rest of start-up was still carried
    // out after the failure.
    EXPECT_EQ(shell.show()["tabs"]["items"].size(), 4u);
    EXPECT_NE(delegate->queue()->coreDataHelperBackground(), nullptr);
}
