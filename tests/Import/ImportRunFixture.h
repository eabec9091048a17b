#pragma once
// The queue screen as start-up makes it (list helper on the shared store, background helper on
// its queue, in a tab), on a test device with the media folders and the importers' stand-ins,
// with queued files of real audio; the run is worked on the manual clock until its alert.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "CoreData.h"
#include "CoreDataHelper.h"
#include "DeviceApps.h"
#include "Device.h"
#include "DownloadControls.h"
#include "Foundation.h"
#include "Gremlin.h"
#include "ID3Tag.h"
#include "ImportRecord.h"
#include "JOCastleLoader.h"
#include "JODeboxListener.h"
#include "LaunchRecord.h"
#include "LogCapture.h"
#include "MediaLibraryDatabase.h"
#include "NSRunLoop.h"
#include "QueueTableViewController.h"
#include "QueuedAudioFile.h"
#include "SSDownloadMetadata.h"
#include "TestDevice.h"
#include "UIKit.h"

// The queue screen with its preparation open to a test: a test may replace it for an item.
class RunQueue : public QueueTableViewController {
public:
    std::function<bool(const std::shared_ptr<QueuedAudioFile>&, const std::shared_ptr<SSDownloadMetadata>&)> prepare;
    // Changes the JODebox message before it is sent (a test may give it another key).
    std::function<void(const std::shared_ptr<NSDictionary>&)> beforeMessage;
    std::vector<std::string> texts;
    std::shared_ptr<NSDictionary> importMediawithUserInfo(const std::shared_ptr<NSDictionary>& importDictionary) override {
        if (beforeMessage) beforeMessage(importDictionary);
        return QueueTableViewController::importMediawithUserInfo(importDictionary);
    }
    void prepareQueueItemForImportWithMetaDataAndUsingGremlin(const std::shared_ptr<QueuedAudioFile>& item,
                                                              const std::shared_ptr<SSDownloadMetadata>& metadata,
                                                              const std::shared_ptr<NSArray>& extensions,
                                                              bool useGremlin) override {
        if (prepare && prepare(item, metadata)) return;
        QueueTableViewController::prepareQueueItemForImportWithMetaDataAndUsingGremlin(item, metadata, extensions, useGremlin);
    }
    void addTextToLoadScreen(const std::string& text) override {
        texts.push_back(text);
        QueueTableViewController::addTextToLoadScreen(text);
    }
};

class ImportRunFixture : public ::testing::Test {
public:
    static constexpr const char* kStoreFolder = "/var/mobile/Library/Caches/com.velmora.plus";
    static constexpr const char* kLibrary = "/private/var/mobile/Media/iTunes_Control/iTunes/MediaLibrary.sqlitedb";
    static constexpr const char* kFolder = "/var/mobile/Media/Sounds";

    explicit ImportRunFixture(const std::string& version = "10.3.3") : device(version) {}

    void SetUp() override {
        device.mkdirs(kStoreFolder);
        device.mkdirs("/private/var/mobile/Media/iTunes_Control/iTunes");
        device.mkdirs("/private/var/mobile/Media/Sounds");
        device.mkdirs("/tmp/com.velmora.plus");   // the app's temporary folder, made at start-up
        device.mkdirs("/private/var/mobile/Library/Preferences");
        device.link("/User", "var/mobile");
        DeviceApps(device).installSpringBoardServices();
        ImportRecord::clear();
        LaunchRecord::clear();
        cdh = CoreDataHelper::make();
        cdh->setInitialDirectoryPath();
        cdh->managedObjectContext();
        queue = std::make_shared<RunQueue>();
        queue->initWithStyle(UITableViewStyleGrouped);
        queue->setUpListHelperFrom(cdh);
        window = UIWindow::make(UIScreen::mainScreen()->bounds());
        tabs = std::make_shared<UITabBarController>();
        tabs->init();
        queueNavigation = UINavigationController::make(queue);
        tabs->setViewControllers({queueNavigation});
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        queue->setTabbarBadge(true);
        idle();
    }
    void TearDown() override {
        DownloadControls::releaseHeld();
        idle();
        NSRunLoop::main()->advanceClock(1000);
        JODeboxListener::stop();
        Gremlin::stop();
        JOCastleLoader::unload();
        NSNotificationCenter::defaultCenter()->removeObserver(queue.get());
    }

    static void idle() { ASSERT_TRUE(NSRunLoop::main()->runUntilIdle()); }

    struct Queued {
        std::string name;   // in /var/mobile/Media/Sounds, copied from the fixture
        std::string fixture;
        int type;
    };
    void addQueued(const std::vector<Queued>& files) {
        for (const auto& f : files) device.copyIn(TestDevice::fixture(f.fixture), std::string("/private") + kFolder + "/" + f.name);
        queue->queueProcessing()->sync([&] {
            auto& context = *queue->coreDataHelperBackground()->managedObjectContext();
            long track = 1;
            for (const auto& f : files) {
                auto queued = context.insertNewObject<QueuedAudioFile>("QueuedAudioFile");
                queued->setFileName(f.name);
                queued->setFilePath(std::string(kFolder));
                queued->setQueueType(NSNumber::make(f.type));
                auto tag = context.insertNewObject<ID3Tag>("ID3Tag");
                tag->setTitle(f.name + " title");
                tag->setAlbum(std::string("Album"));
                tag->setTrackNumber(NSNumber::make(track++));
                tag->setNoArtwork(NSNumber::make(true));
                queued->setId3tag(tag);
            }
            saveOnQueue();
        });
        idle();
    }
    // On the queue: the background context's save.
    void saveOnQueue() {
        ASSERT_TRUE(queue->coreDataHelperBackground()->managedObjectContext()->save(nullptr));
        queue->setTabbarBadge(true);
    }

    // Presses "Import" and moves the clock on until the completion alert is up; the alert.
    std::shared_ptr<UIAlertView> runImport(double clockLimit = 100000) {
        queue->processQueueItems();
        double until = Clock::shared().now() + clockLimit;
        while (Clock::shared().now() < until) {
            NSRunLoop::main()->advanceClock(1);
            auto alert = UIAlertView::topmostAlert();
            if (alert && alert->tag() == 2 && !queue->queueIsProcessing()) return alert;
        }
        return nullptr;
    }

    // The queued files in the store, as "name#type".
    std::set<std::string> stored() {
        auto context = NSManagedObjectContext::make();
        context->setPersistentStoreCoordinator(cdh->persistentStoreCoordinator());
        auto request = NSFetchRequest::fetchRequestWithEntityName("QueuedAudioFile");
        std::set<std::string> out;
        for (const auto& o : context->executeFetchRequest(request, nullptr)) {
            auto file = std::dynamic_pointer_cast<QueuedAudioFile>(o);
            out.insert(file->fileName().value_or("") + "#" + std::to_string(file->queueType()->intValue()));
        }
        return out;
    }

    long long libraryRows(const std::string& sql) {
        auto library = MediaLibraryDatabase::open(device.host(kLibrary), false);
        return library ? library->queryInteger(sql, {}).value_or(-1) : -1;
    }
    static nlohmann::json imports() { return nlohmann::json::parse(ImportRecord::json()); }
    std::optional<std::string> badge() { return queueNavigation->tabBarItem()->badgeValue(); }

    // Copied once per device: a library in use is never written over.
    void installCastle() {
        if (!std::filesystem::exists(device.host("/Library/MobileSubstrate/DynamicLibraries/JOCastle.dylib")))
            device.installLibrary("JOCastle.dylib", "/Library/MobileSubstrate/DynamicLibraries/JOCastle.dylib");
        ::chmod(device.host("/Library/MobileSubstrate/DynamicLibraries/JOCastle.dylib").c_str(), 0644);
        ::chmod(device.host("/Library/MobileSubstrate/DynamicLibraries").c_str(), 0755);
        ASSERT_TRUE(JOCastleLoader::loadIfPresent());
    }

    TestDevice device;
    LogCapture log;
    std::shared_ptr<CoreDataHelper> cdh;
    std::shared_ptr<RunQueue> queue;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UITabBarController> tabs;
    std::shared_ptr<UINavigationController> queueNavigation;
};
