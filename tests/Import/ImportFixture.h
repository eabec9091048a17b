#pragma once
// A queue screen on a test device with what the importers need: the media folders, the
// app's defaults, records and stand-ins cleared; helpers to make metadata records and read the
// library.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "DeviceApps.h"
#include "DownloadControls.h"
#include "Gremlin.h"
#include "ImportRecord.h"
#include "JOCastleLoader.h"
#include "JODeboxListener.h"
#include "LaunchRecord.h"
#include "LogCapture.h"
#include "MediaLibraryDatabase.h"
#include "QueueTableViewController.h"
#include "SSDownloadMetadata.h"
#include "TestDevice.h"

class ImportFixture : public ::testing::Test {
protected:
    static constexpr const char* kLibrary = "/private/var/mobile/Media/iTunes_Control/iTunes/MediaLibrary.sqlitedb";

    explicit ImportFixture(const std::string& version = "10.3.3") : device(version) {
        device.mkdirs("/private/var/mobile/Media/iTunes_Control/iTunes");
        device.mkdirs("/private/var/mobile/Library/Preferences");
        device.link("/User", "var/mobile");
        ImportRecord::clear();
        LaunchRecord::clear();
    }
    ~ImportFixture() override {
        DownloadControls::releaseHeld();
        JODeboxListener::stop();
        Gremlin::stop();
        JOCastleLoader::unload();
    }

    // A metadata record of a file copied from a fixture to a device path.
    std::shared_ptr<SSDownloadMetadata> record(const std::string& kind, const std::string& fixture, const std::string& devicePath,
                                               const std::string& title = "Title") {
        device.copyIn(TestDevice::fixture(fixture), "/private" + devicePath);
        auto metadata = SSDownloadMetadata::metadataWithDictionary(NSDictionary::make({{"is-in-queue", NSNumber::make(0)}}));
        metadata->setKind(kind);
        metadata->setTitle(title);
        metadata->setPrimaryAssetURL(NSURL::fileURLWithPath(devicePath));
        return metadata;
    }

    // Copied once per device: a library in use is never written over.
    void installCastle() {
        if (!std::filesystem::exists(device.host("/Library/MobileSubstrate/DynamicLibraries/JOCastle.dylib")))
            device.installLibrary("JOCastle.dylib", "/Library/MobileSubstrate/DynamicLibraries/JOCastle.dylib");
        ::chmod(device.host("/Library/MobileSubstrate/DynamicLibraries/JOCastle.dylib").c_str(), 0644);
        ::chmod(device.host("/Library/MobileSubstrate/DynamicLibraries").c_str(), 0755);
        ASSERT_TRUE(JOCastleLoader::loadIfPresent());
    }

    static nlohmann::json imports() { return nlohmann::json::parse(ImportRecord::json()); }

    long long rows(const std::string& sql) {
        auto library = MediaLibraryDatabase::open(device.host(kLibrary), false);
        return library ? library->queryInteger(sql, {}).value_or(-1) : -1;
    }

    TestDevice device;
    LogCapture log;
    std::shared_ptr<QueueTableViewController> screen = std::make_shared<QueueTableViewController>();
};
