// The file list as the screen shows it: the players' record, the built-in player over the
// screen, the cover while the queue works, and pulling the list to search its app again.
#include <gtest/gtest.h>

#include <unistd.h>

#include "AppDelegate.h"
#include "AppsTableViewController.h"
#include "FileListHarness.h"
#include "MPMoviePlayerController.h"
#include "NSString.h"
#include "NSURL.h"
#include "QueueTableViewController.h"
#include "ShellHarness.h"
#include "TrovixFile.h"
#include "UIScrollView.h"
#include "PullToRefreshView.h"

using nlohmann::json;

namespace {
const char* kApp = "A1000000-0000-0000-0000-000000000001";
}  // namespace

class FileListScreen : public FileListTest {
protected:
    void SetUp() override {
        FileListTest::SetUp();
        root = installTones(kApp, "Tones", "com.example.tones", {"a.wav", "b.wav", "c.wav"});
        launchAndSearch();
        list = openApp();
        ASSERT_NE(list, nullptr);
    }
    std::string pathOf(const std::string& name) { return root + "/" + name; }
    // After a pull that started no search: the sections still count the rows on screen, so the
    // long press's clean-up reloads its row, and the list keeps its record.
    void expectRowsCountedFor(const std::shared_ptr<TrovixApp>& before);
    std::string root;
    std::shared_ptr<ContentTableViewController> list;
};

TEST_F(FileListScreen, ThePlaybackRecordFollowsTheAudioPlayer) {
    EXPECT_TRUE(show()["playback"].is_null());
    run("tap 1 0");
    run("wait 0.2");
    json playing = show()["playback"];
    ASSERT_FALSE(playing.is_null());
    EXPECT_EQ(playing["player"], "audio");
    EXPECT_EQ(playing["url"], NSURL::fileURLWithPath(pathOf("b.wav"))->absoluteString());
    EXPECT_EQ(playing["playing"], true);
    EXPECT_EQ(playing["position"], 0.0);
    EXPECT_EQ(playing["duration"], 1.0);
    EXPECT_EQ(playing["fullscreen"], false);
    EXPECT_EQ(playing["video"], false);
    EXPECT_EQ(playing["media"], pathOf("b.wav"));
    run("wait 0.25");
    EXPECT_EQ(show()["playback"]["position"], 0.25);
    run("wait 2");
    json ended = show()["playback"];
    EXPECT_EQ(ended["playing"], false);
    EXPECT_EQ(ended["position"], ended["duration"]);
    EXPECT_TRUE(ended["media"].is_null());
}

TEST_F(FileListScreen, TheBuiltInPlayerCoversTheScreenUntilDone) {
    EXPECT_EQ(run("player done"), "error: player done: no full-screen player");
    ASSERT_EQ(run("double-tap 2 0"), "");
    json screen = show();
    EXPECT_EQ(screen["controller"], "MPMoviePlayerController");
    EXPECT_EQ(screen["modal"], json({{"class", "MPMoviePlayerController"}, {"title", "c.wav"}}));
    EXPECT_TRUE(screen["sections"].empty());
    EXPECT_TRUE(screen["nav"].is_null());
    json record = screen["playback"];
    EXPECT_EQ(record["player"], "movie");
    EXPECT_EQ(record["fullscreen"], true);
    EXPECT_EQ(record["playing"], true);
    EXPECT_EQ(record["media"], pathOf("c.wav"));
    for (std::string touch : {"tap 0 0", "back", "bar right", "long-press 0 0", "tab 1", "pull"})
        EXPECT_EQ(run(touch), "error: " + touch + ": the built-in player is full screen") << touch;
    // The end of the file leaves it up; Done takes it down and the list is back as it was.
    run("wait 2");
    EXPECT_EQ(show()["controller"], "MPMoviePlayerController");
    EXPECT_EQ(show()["playback"]["position"], 1.0);
    EXPECT_EQ(run("player done"), "");
    screen = show();
    EXPECT_EQ(screen["controller"], "ContentTableViewController");
    EXPECT_TRUE(screen["modal"].is_null());
    EXPECT_EQ(screen["sections"].size(), 3u);
    EXPECT_EQ(screen["playback"]["fullscreen"], false);
    EXPECT_EQ(run("player done"), "error: player done: no full-screen player");
}

TEST_F(FileListScreen, AListOpenedWhileTheQueueWorksIsCoveredUntilItStops) {
    auto queue = shell.delegate()->queue();
    ASSERT_NE(queue, nullptr);
    run("back");
    queue->setQueueIsProcessing(true);
    openApp();
    json covered = show();
    EXPECT_FALSE(covered["overlay"].is_null());
    EXPECT_FALSE(covered["nav"]["right"]["enabled"].get<bool>());
    // The flag cleared on another thread: the cover goes at the main queue's next turn.
    std::thread([queue] { queue->setQueueIsProcessing(false); }).join();
    run("idle");
    json uncovered = show();
    EXPECT_TRUE(uncovered["overlay"].is_null());
    EXPECT_TRUE(uncovered["nav"]["right"]["enabled"].get<bool>());
    // A list opened while the queue is idle is not covered.
    run("back");
    openApp();
    EXPECT_TRUE(show()["overlay"].is_null());
}

TEST_F(FileListScreen, APullSearchesTheAppAgainAndGivesTheListItsNewRecord) {
    auto before = list->trovixApp();
    shell.device().copyIn(tone(), DeviceApps::stored(root) + "/d.wav");
    ASSERT_EQ(run("pull"), "");
    EXPECT_FALSE(list->refreshControl()->isRefreshing());
    run("idle");
    json done = topAlert();
    EXPECT_EQ(done["title"], "Single app Search Complete");
    run("alert 0");
    EXPECT_NE(list->trovixApp(), before);
    EXPECT_EQ(list->trovixApp()->bundleID(), std::optional<std::string>("com.example.tones"));
    EXPECT_EQ(sectionsOnScreen(), (std::vector<std::pair<std::string, std::vector<std::string>>>{
                                      {"A", {"a.wav"}}, {"B", {"b.wav"}}, {"C", {"c.wav"}}, {"D", {"d.wav"}}}));
    EXPECT_EQ(list->coreDataHelper(), nullptr);   // the search's new fetch had nothing to do here
}

TEST_F(FileListScreen, APullThatStartsNoSearchKeepsTheRowsCounted) {
    // A search of all apps is running: the pull starts none.
    auto apps = shell.delegate()->appsTableViewController();
    apps->startFileSearchForApp(false, std::nullopt);
    ASSERT_TRUE(apps->searchIsRunning());
    auto before = list->trovixApp();
    ASSERT_EQ(run("pull"), "");
    list->removeLoadScreen();
    expectRowsCountedFor(before);
}

TEST_F(FileListScreen, APullWithTheAppListGoneStartsNoSearchAndKeepsTheRowsCounted) {
    // The library is looked for at every call: once it has left the device, the list is missing.
    ASSERT_EQ(::unlink(shell.device().host("/usr/lib/libapplist.dylib").c_str()), 0);
    auto apps = shell.delegate()->appsTableViewController();
    auto before = list->trovixApp();
    ASSERT_EQ(run("pull"), "");
    EXPECT_FALSE(apps->searchIsRunning());
    json alert = topAlert();
    EXPECT_EQ(alert["title"], "Library missing");
    ASSERT_EQ(run("alert 0"), "");
    expectRowsCountedFor(before);
}

void FileListScreen::expectRowsCountedFor(const std::shared_ptr<TrovixApp>& before) {
    EXPECT_EQ(list->sections().size(), 3u);
    // The long press's clean-up reloads a row against the counts.
    ASSERT_EQ(run("long-press 1 0"), "");
    json screen = show();
    EXPECT_TRUE(screen["editing"].get<bool>());
    EXPECT_TRUE(screen["sections"][1]["rows"][0]["selected"].get<bool>());
    EXPECT_EQ(screen["sections"][1]["rows"][0]["text"], "b.wav");
    run("idle");
    EXPECT_EQ(list->trovixApp(), before);
}

TEST(FileListBefore7, ThePullToRefreshControlSearchesTheAppAgain) {
    ShellHarness shell("6.1.3");
    DeviceApps apps(shell.device());
    std::string bundle = apps.legacyApp(kApp, "Old", "com.example.old", "<key>CFBundleDisplayName</key><string>Old</string>");
    shell.device().copyIn(TestDevice::fixture("tone.wav"), DeviceApps::stored(NSString::stringByDeletingLastPathComponent(bundle)) + "/x.wav");
    shell.launch();
    shell.run("wait 2.1");
    shell.run("alert 1");
    shell.run("idle");
    shell.run("alert 0");
    ASSERT_EQ(shell.run("tap 0 0"), "");
    auto list = shell.delegate()->appsTableViewController()->contentTableViewController();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->refreshControl(), nullptr);
    auto pull = list->tableView()->pullToRefreshView();
    ASSERT_NE(pull, nullptr);
    auto before = list->trovixApp();
    ASSERT_EQ(shell.run("pull"), "");
    EXPECT_FALSE(pull->isAnimating());
    shell.run("idle");
    shell.run("alert 0");
    EXPECT_NE(list->trovixApp(), before);
    ContentTableViewController::setSharedAudioPlayer(nullptr);
}
