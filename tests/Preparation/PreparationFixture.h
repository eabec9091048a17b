#pragma once
// A test device for the queue's artwork and preparation: the app's temporary folder made as at
// start-up, a store with queued files made on the queue screen's serial queue, the log
// captured, and the photo library's switches reset.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ALAssetsLibrary.h"
#include "AVAssetExportSession.h"
#include "AudioApp.h"
#include "CoreDataHelper.h"
#include "DeviceApps.h"
#include "Foundation.h"
#include "ID3Tag.h"
#include "LogCapture.h"
#include "QueueTableViewController.h"
#include "QueuedAudioFile.h"
#include "TestDevice.h"

// The tag fields a test sets on a queued file.
struct Tag {
    std::optional<std::string> title = std::nullopt, album = std::nullopt, artist = std::nullopt, year = std::nullopt,
                               recordedDate = std::nullopt, artworkFile = std::nullopt;
    std::shared_ptr<NSNumber> noArtwork = nullptr, trackNumber = nullptr;
};

class PreparationFixture : public ::testing::Test {
protected:
    void SetUp() override {
        bundleID = NSBundle::mainBundle()->bundleIdentifier();
        device.mkdirs("/tmp/" + bundleID);
        device.mkdirs("/var/mobile/Library/Caches/" + bundleID);
        helper = CoreDataHelper::make();
        helper->setInitialDirectoryPath();
        screen = std::make_shared<QueueTableViewController>();
        screen->initWithStyle(UITableViewStyleGrouped);
        onQueue([this] { context = helper->managedObjectContext(); });
    }
    void TearDown() override {
        ALAssetsLibrary::setDeniesAccess(false);
        ALAssetsLibrary::setHoldsAnswers(false);
        AVAssetExportSession::setHoldsExports(false);
        onQueue([this] { context = nullptr; });
        NSRunLoop::main()->runUntilIdle();
    }

    // Runs on the queue screen's serial queue, as the run does, and waits for it.
    void onQueue(const std::function<void()>& block) { screen->queueProcessing()->sync(block); }

    // A queued file of the folder and type, from the app (none: added from the folder browser).
    std::shared_ptr<QueuedAudioFile> queued(const std::string& folder, const std::string& name, int type,
                                            const std::string& appBundleID = "", const Tag& t = {}) {
        std::shared_ptr<QueuedAudioFile> file;
        onQueue([&] {
            file = context->insertNewObject<QueuedAudioFile>("QueuedAudioFile");
            file->setFileName(name);
            file->setFilePath(folder);
            file->setQueueType(NSNumber::make(type));
            if (!appBundleID.empty()) {
                auto app = context->insertNewObject<AudioApp>("AudioApp");
                app->setAppName(appBundleID);
                app->setBundleID(appBundleID);
                file->setTrovixApp(app);
            }
            auto tag = context->insertNewObject<ID3Tag>("ID3Tag");
            tag->setTitle(t.title ? t.title : std::optional<std::string>(name + " title"));
            tag->setAlbum(t.album);
            tag->setArtist(t.artist);
            tag->setYear(t.year);
            tag->setRecordedDate(t.recordedDate);
            tag->setArtworkFile(t.artworkFile);
            tag->setNoArtwork(t.noArtwork);
            tag->setTrackNumber(t.trackNumber);
            file->setId3tag(tag);
        });
        return file;
    }

    std::string images() const { return "/tmp/" + bundleID + "/images/"; }
    std::string audio() const { return "/tmp/" + bundleID + "/audio/"; }
    std::string bytes(const std::string& devicePath) const {
        std::ifstream in(device.host(devicePath), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool exists(const std::string& devicePath) const {
        bool isFolder = false;
        return NSFileManager::defaultManager()->fileExistsAtPath(devicePath, &isFolder) && !isFolder;
    }

    TestDevice device;
    DeviceApps apps{device};
    LogCapture log;
    std::string bundleID;
    std::shared_ptr<CoreDataHelper> helper;
    std::shared_ptr<NSManagedObjectContext> context;
    std::shared_ptr<QueueTableViewController> screen;
};
