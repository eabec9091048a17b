// A file the catalogue holds, deleted in the Files tab: the store is left alone, so the app's
// file list still shows it and playing it there fails; a partial search keeps the complete
// record, a one-app refresh drops the file.
#include <gtest/gtest.h>

#include <filesystem>

#include "AppDelegate.h"
#include "AppsTableViewController.h"
#include "FileListHarness.h"
#include "FilesTableViewController.h"
#include "NSString.h"
#include "UINavigationController.h"

using nlohmann::json;

namespace {
const char* kApp = "F0000000-0000-0000-0000-000000000015";
using Sections = std::vector<std::pair<std::string, std::vector<std::string>>>;
}  // namespace

class CatalogueAfterDeletion : public FileListTest {};

TEST_F(CatalogueAfterDeletion, TheRecordStaysUntilTheAppIsSearchedAgain) {
    std::string root = installTones(kApp, "Tones", "com.example.tones", {"a.wav", "b.wav"});
    launchAndSearch();

    // The Files tab opens the app's folder; a.wav is deleted there.
    ASSERT_EQ(run("open-url file://" + root + "/a.wav"), "");
    ASSERT_EQ(run("idle"), "");
    ASSERT_EQ(show()["header"], root);
    // The .app folder holds nothing to play.
    ASSERT_EQ(sectionsOnScreen(), (Sections{{"A", {"a.wav"}}, {"B", {"b.wav"}}}));
    ASSERT_EQ(run("delete 0 0"), "");
    ASSERT_EQ(run("alert 1"), "");
    EXPECT_FALSE(std::filesystem::exists(shell.device().host(DeviceApps::stored(root) + "/a.wav")));

    // The app's list still has it; playing it ends in the failure path.
    ASSERT_EQ(run("tab 0"), "");
    auto list = openApp();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(sectionsOnScreen(), (Sections{{"A", {"a.wav"}}, {"B", {"b.wav"}}}));
    ASSERT_EQ(run("tap 0 0"), "");
    run("wait 0.21");
    json note = topAlert();
    EXPECT_EQ(note["title"], "Note");
    EXPECT_EQ(note["message"], "Audio-only playback not possible, open in the built-in player?");
    ASSERT_EQ(run("alert 1"), "");
    json error = topAlert();
    EXPECT_EQ(error["title"], "Error");
    EXPECT_EQ(error["message"], "Playback not possible.");
    ASSERT_EQ(run("alert 0"), "");

    // A partial search skips the app, whose record is complete.
    ASSERT_EQ(run("back"), "");
    ASSERT_EQ(run("bar right"), "");
    ASSERT_EQ(run("alert 2"), "");
    ASSERT_EQ(run("idle"), "");
    ASSERT_EQ(topAlert()["title"], "Partial Search Complete");
    ASSERT_EQ(run("alert 0"), "");
    list = openApp();
    EXPECT_EQ(sectionsOnScreen(), (Sections{{"A", {"a.wav"}}, {"B", {"b.wav"}}}));

    // The one-app refresh of the list searches the app again: the file is gone from it.
    ASSERT_EQ(run("pull"), "");
    ASSERT_EQ(run("idle"), "");
    if (!show()["alerts"].empty()) run("alert 0");
    EXPECT_EQ(sectionsOnScreen(), (Sections{{"B", {"b.wav"}}}));
}
