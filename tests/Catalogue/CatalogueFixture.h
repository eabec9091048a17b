#pragma once
// A test device with the store folder made, the log captured, and helpers configured as the
// app configures them at start-up.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "AudioApp.h"
#include "AudioFile.h"
#include "CoreDataHelper.h"
#include "Foundation.h"
#include "ID3Tag.h"
#include "QueuedAudioFile.h"
#include "TestDevice.h"
#include "UIAlertView.h"

class CatalogueFixture : public ::testing::Test {
protected:
    static constexpr const char* kStoreFolder = "/var/mobile/Library/Caches/com.velmora.plus";
    static constexpr const char* kStorePath = "/var/mobile/Library/Caches/com.velmora.plus/Velmora.sqldata";

    void SetUp() override {
        device.mkdirs(kStoreFolder);
        Log::setSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            log.push_back(line);
        });
    }
    void TearDown() override {
        Log::setSink(nullptr);
        CoreDataHelper::setTerminationHandler(nullptr);
        NSRunLoop::main()->runUntilIdle();
    }
    bool logged(const std::string& text) {
        std::lock_guard<std::mutex> lock(logMutex);
        for (auto& line : log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::shared_ptr<CoreDataHelper> storeHelper() {
        auto helper = CoreDataHelper::make();
        helper->setInitialDirectoryPath();
        return helper;
    }
    std::shared_ptr<CoreDataHelper> appsHelper() {
        auto helper = storeHelper();
        helper->setSectionNameKeyPath("uppercaseFirstLetterOfName");
        helper->setEntityName("AudioApp");
        helper->setSortKeyNamesAndSorters({{"appName", "localizedCaseInsensitiveCompare:"}, {"bundleID", "localizedCaseInsensitiveCompare:"}});
        helper->setPredicate(NSPredicate::predicateWithFormat("trovixFiles.@count > 0"));
        return helper;
    }
    std::shared_ptr<CoreDataHelper> queueHelper() {
        auto helper = storeHelper();
        helper->setEntityName("QueuedAudioFile");
        helper->setSortKeyNamesAndSorters({{"id3tag.album", "localizedCaseInsensitiveCompare:"},
                                           {"id3tag.trackNumber", "compare:"},
                                           {"fileName", "localizedCaseInsensitiveCompare:"}});
        helper->setSectionNameKeyPath("QueueType");
        return helper;
    }

    std::shared_ptr<AudioApp> insertApp(const std::shared_ptr<NSManagedObjectContext>& context, const std::string& name,
                                        const std::string& bundleID) {
        auto app = context->insertNewObject<AudioApp>("AudioApp");
        app->setAppName(name);
        app->setBundleID(bundleID);
        return app;
    }
    std::shared_ptr<AudioFile> insertFile(const std::shared_ptr<NSManagedObjectContext>& context, const std::shared_ptr<AudioApp>& app,
                                          const std::string& name) {
        auto file = context->insertNewObject<AudioFile>("AudioFile");
        file->setFileName(name);
        file->setFileRelativePath(std::string("Documents"));
        file->setLocationType(NSNumber::make(2));
        auto tag = context->insertNewObject<ID3Tag>("ID3Tag");
        tag->setTitle(name + " title");
        file->setId3tag(tag);
        if (app) file->setTrovixApp(app);
        return file;
    }
    std::shared_ptr<QueuedAudioFile> insertQueued(const std::shared_ptr<NSManagedObjectContext>& context, const std::string& name, int type,
                                                  const std::optional<std::string>& album, long track) {
        auto queued = context->insertNewObject<QueuedAudioFile>("QueuedAudioFile");
        queued->setFileName(name);
        queued->setFilePath(std::string("/var/mobile/Media"));
        queued->setQueueType(NSNumber::make(type));
        auto tag = context->insertNewObject<ID3Tag>("ID3Tag");
        tag->setAlbum(album);
        tag->setTrackNumber(NSNumber::make(track));
        queued->setId3tag(tag);
        return queued;
    }
    static std::vector<std::string> appNames(const std::vector<std::shared_ptr<NSManagedObject>>& objects) {
        std::vector<std::string> out;
        for (auto& o : objects) out.push_back(cast<TrovixApp>(o)->appName().value_or("(none)"));
        return out;
    }
    static std::vector<std::string> fileNames(const std::vector<std::shared_ptr<NSManagedObject>>& objects) {
        std::vector<std::string> out;
        for (auto& o : objects) out.push_back(cast<GenericTrovixFile>(o)->fileName().value_or("(none)"));
        return out;
    }
    std::vector<std::shared_ptr<NSManagedObject>> fetchAll(const std::shared_ptr<NSManagedObjectContext>& context, const std::string& entity,
                                                           std::shared_ptr<NSPredicate> predicate = nullptr) {
        auto request = NSFetchRequest::fetchRequestWithEntityName(entity);
        request->setPredicate(std::move(predicate));
        return context->executeFetchRequest(request, nullptr);
    }

    TestDevice device;
    std::mutex logMutex;
    std::vector<std::string> log;
};

class ChangeCounter : public NSObject, public NSFetchedResultsControllerDelegate {
public:
    void controllerDidChangeContent(NSFetchedResultsController*) override { ++changes; }
    int changes = 0;
};
