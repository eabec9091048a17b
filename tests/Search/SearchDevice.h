#pragma once
// A test device for searches: the app-list library and libmagic installed, a store folder, an
// Apps screen that records what the search tells it, and helpers to install apps with files.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AppsTableViewController.h"
#include "DeviceApps.h"
#include "TestDevice.h"

class AppDelegate;
class CoreDataHelper;
class FileSearch;

// An Apps screen that records the progress texts, the totals and the end selectors it gets.
class RecordingAppsScreen : public AppsTableViewController {
public:
    std::vector<std::string> texts;
    std::vector<std::string> ends;
    int64_t files = -1, apps = -1, removed = -1;
    void addTextToLoadScreen(const std::string& text) override { texts.push_back(text); }
    void setTotalTrovixFilesFound(int64_t v) override { files = v; }
    void setTotalTrovixAppsFound(int64_t v) override { apps = v; }
    void setTotalAppsRemoved(int64_t v) override { removed = v; }
    void fullFileSearchDidComplete() override { ends.push_back("full"); }
    void partialFileSearchDidComplete() override { ends.push_back("partial"); }
    void singleAppFileSearchDidComplete(const std::string& bundleIdentifier) override { ends.push_back("single " + bundleIdentifier); }
};

// One that answers none of the end selectors.
class DeafAppsScreen : public RecordingAppsScreen {
protected:
    const MethodTable* methodTable() const override {
        static MethodTable none;
        return &none;
    }
};

class SearchDevice {
public:
    explicit SearchDevice(const std::string& systemVersion = "10.3.3", bool deaf = false);
    ~SearchDevice();

    // Installs a file of tests/fixtures (or text when the fixture name is empty) at a device path.
    void file(const std::string& devicePath, const std::string& fixture, const std::string& text = "") const;
    // Runs one search to its end and the main-queue work it posts.
    std::shared_ptr<FileSearch> search(bool partial, const std::string& endSelector,
                                       const std::optional<std::string>& oneApp = std::nullopt);

    // The catalogue as stored: bundle identifier -> "locationType:relative/path/name" of its files.
    std::map<std::string, std::set<std::string>> catalogue();
    // The stored app records' flags: bundle identifier -> {searchComplete, foundInSearch} ("nil" when unset).
    std::map<std::string, std::pair<std::string, std::string>> flags();

    TestDevice device;
    DeviceApps apps;
    std::shared_ptr<CoreDataHelper> helper;
    std::shared_ptr<RecordingAppsScreen> screen;
    std::shared_ptr<AppDelegate> delegate;
};
