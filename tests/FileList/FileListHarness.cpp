/*
 * Puts apps on the test device, launches the app, runs its first search and opens a file list, so
 * a test can begin on the list itself. The order matters: files are installed before the search
 * that has to find them. The playback provider and the two shared players are static state, so
 * they are registered and cleared around each test.
 */
#include "FileListHarness.h"

#include "AppsTableViewController.h"
#include "NSString.h"
#include "NSUserDefaults.h"
#include "PlaybackRecord.h"
#include "ScreenRecords.h"

using nlohmann::json;

void FileListTest::SetUp() {
    ScreenRecords::setProvider("playback", [] { return PlaybackRecord::json(); });
}

void FileListTest::TearDown() {
    ScreenRecords::removeProvider("playback");
    // The shared players outlive the fixture object, and one left here would break a later test
    // that expects none before its first tap.
    ContentTableViewController::setSharedAudioPlayer(nullptr);
    ContentTableViewController::setSharedMoviePlayer(nullptr);
}

std::string FileListTest::installApp(const std::string& uuid, const std::string& name, const std::string& identifier,
                                     const std::vector<std::pair<std::string, std::string>>& files) {
    DeviceApps apps(shell.device());
    std::string bundle = apps.userApp(uuid, name, identifier, "<key>CFBundleDisplayName</key><string>" + name + "</string>");
    std::string root = NSString::stringByDeletingLastPathComponent(bundle);
    for (const auto& [file, source] : files) {
        // Files go to the stored form of root, while the caller gets root as the device shows it.
        std::string path = DeviceApps::stored(root) + "/" + file;
        if (source.empty()) shell.device().write(path, "not a sound at all, just a few bytes of text");
        else shell.device().copyIn(source, path);
    }
    return root;
}

std::string FileListTest::installTones(const std::string& uuid, const std::string& name, const std::string& identifier,
                                       const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& file : names) files.emplace_back(file, tone());
    return installApp(uuid, name, identifier, files);
}

void FileListTest::launchAndSearch() {
    // No interstitial comes over the list while a test works it.
    shell.launch(nullptr, [] { NSUserDefaults::standardUserDefaults()->setBool(true, "AdsNoFill"); });
    // The prompt is answered after this wait; idle then lets the search finish, so that alert 0
    // meets its summary.
    EXPECT_EQ(run("wait 2.1"), "");
    EXPECT_EQ(run("alert 1"), "");
    EXPECT_EQ(run("idle"), "");
    EXPECT_EQ(run("alert 0"), "");
    EXPECT_EQ(run("idle"), "");
}

std::shared_ptr<ContentTableViewController> FileListTest::openApp(int section, int row) {
    EXPECT_EQ(run("tap " + std::to_string(section) + " " + std::to_string(row)), "");
    EXPECT_EQ(run("idle"), "");
    return shell.delegate()->appsTableViewController()->contentTableViewController();
}

json FileListTest::topAlert() {
    json screen = show();
    // With no alert a null json comes back, because back() needs a non-empty array.
    return screen["alerts"].empty() ? json() : screen["alerts"].back();
}

std::vector<std::pair<std::string, std::vector<std::string>>> FileListTest::sectionsOnScreen() {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    json screen = show();
    for (const auto& section : screen["sections"]) {
        std::vector<std::string> rows;
        for (const auto& row : section["rows"]) rows.push_back(row.value("text", std::string("?")));
        // A null title becomes an empty string, since get<std::string>() throws on null.
        out.emplace_back(section["title"].is_null() ? "" : section["title"].get<std::string>(), rows);
    }
    return out;
}
