// What the file list shows when a file cannot be played, the built-in player's ends, the
// alerts it dispatches, its Action button and its pull to refresh.
#include <gtest/gtest.h>

#include "AVAudioPlayer.h"
#include "AppDelegate.h"
#include "AppsTableViewController.h"
#include "FileListHarness.h"
#include "LogCapture.h"
#include "MPMoviePlayerController.h"
#include "NSDictionary.h"
#include "NSError.h"
#include "NSFileManager.h"
#include "NSNotificationCenter.h"
#include "NSNumber.h"
#include "NSString.h"
#include "QueueTableViewController.h"
#include "UIAlertView.h"
#include "UIBarButtonItem.h"
#include "UIPasteboard.h"

using nlohmann::json;

namespace {
const char* kApp = "F0000000-0000-0000-0000-000000000001";

std::shared_ptr<MPMoviePlayerController> movie() { return ContentTableViewController::sharedMoviePlayer(); }

void postFinish(const std::shared_ptr<MPMoviePlayerController>& player, std::shared_ptr<NSDictionary> info) {
    NSNotificationCenter::defaultCenter()->postNotificationName(MPMoviePlayerPlaybackDidFinishNotification, player, std::move(info));
}

std::shared_ptr<NSDictionary> reason(long value, std::shared_ptr<NSError> error = nullptr) {
    auto info = NSDictionary::make({{MPMoviePlayerPlaybackDidFinishReasonUserInfoKey, NSNumber::make(value)}});
    if (error) info->setObject(error, "error");
    return info;
}
}  // namespace

TEST_F(FileListTest, FilesNoDecoderReadsGiveThePromptAndThenTheBuiltInPlayersAnswer) {
    std::string root = installApp(kApp, "Odd", "com.example.odd",
                                  {{"empty.mp3", ""},
                                   {"garbage.mp3", ""},
                                   {"gone.mp3", tone()},
                                   {"shelf.mp3", tone()},
                                   {"truncated.m4a", TestDevice::fixture("truncated.m4a")},
                                   {"video.m4a", TestDevice::fixture("video-only.m4a")}});
    shell.device().write(DeviceApps::stored(root) + "/empty.mp3", "");
    launchAndSearch();
    auto list = openApp();
    ASSERT_NE(list, nullptr);
    // After the search: one file removed, one replaced by a folder of its name.
    auto& files = *NSFileManager::defaultManager();
    ASSERT_TRUE(files.removeItemAtPath(root + "/gone.mp3"));
    ASSERT_TRUE(files.removeItemAtPath(root + "/shelf.mp3"));
    ASSERT_TRUE(files.createDirectoryAtPath(root + "/shelf.mp3", false));

    struct Case {
        std::string name;
        long section;
        // What "OK" on the prompt leads to: the built-in player's error, the alert that nothing
        // is there, or the player full screen.
        std::string afterOK;
    };
    const std::vector<Case> cases{
        {"empty.mp3", 0, "Cannot Open"},
        {"garbage.mp3", 1, "Cannot Open"},
        {"gone.mp3", 1, "Playback not possible."},
        {"shelf.mp3", 2, "Cannot Open"},
        {"truncated.m4a", 3, "Cannot Open"},
        {"video.m4a", 4, "full screen"},
    };
    ASSERT_EQ(sectionsOnScreen().size(), 5u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        long row = c.name == "gone.mp3" ? 1 : 0;
        std::string where = std::to_string(c.section) + " " + std::to_string(row);
        // Cancel does nothing.
        ASSERT_EQ(run("tap " + where), "");
        run("wait 0.21");
        json prompt = topAlert();
        ASSERT_FALSE(prompt.is_null());
        EXPECT_EQ(prompt["tag"], -1);
        EXPECT_EQ(prompt["title"], "Note");
        EXPECT_EQ(prompt["message"], "Audio-only playback not possible, open in the built-in player?");
        EXPECT_EQ(prompt["buttons"], json({"Cancel", "OK"}));
        EXPECT_EQ(prompt["cancel"], 0);
        EXPECT_EQ(ContentTableViewController::sharedAudioPlayer(), nullptr);
        run("alert 0");
        run("idle");
        EXPECT_TRUE(show()["alerts"].empty());
        EXPECT_EQ(movie(), nullptr);

        run("tap " + where);
        run("wait 0.21");
        run("alert 1");
        run("idle");
        json screen = show();
        if (c.afterOK == "full screen") {
            ASSERT_NE(movie(), nullptr);
            EXPECT_TRUE(movie()->isFullscreen());
            EXPECT_TRUE(movie()->hasVideo());
            EXPECT_EQ(movie()->playbackState(), MPMoviePlaybackStatePlaying);
            EXPECT_TRUE(screen["alerts"].empty());
            EXPECT_EQ(screen["controller"], "MPMoviePlayerController");
            EXPECT_EQ(screen["modal"], json({{"class", "MPMoviePlayerController"}, {"title", "video.m4a"}}));
            EXPECT_EQ(screen["playback"]["video"], true);
            EXPECT_EQ(run("player done"), "");
        } else {
            json alert = topAlert();
            ASSERT_FALSE(alert.is_null());
            EXPECT_EQ(alert["title"], "Error");
            EXPECT_EQ(alert["message"], c.afterOK);
            EXPECT_EQ(alert["buttons"], json({"OK"}));
            EXPECT_EQ(alert["cancel"], c.afterOK == "Cannot Open" ? 0 : -1);
            EXPECT_TRUE(!movie() || !movie()->isFullscreen());
            run("alert 0");
        }
        EXPECT_EQ(show()["controller"], "ContentTableViewController");
        ContentTableViewController::setSharedMoviePlayer(nullptr);
    }
}

class FileListPlayer : public FileListTest {
protected:
    void SetUp() override {
        FileListTest::SetUp();
        installTones(kApp, "Tones", "com.example.tones", {"a.wav", "b.wav"});
        launchAndSearch();
        list = openApp();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(run("double-tap 1 0"), "");
        ASSERT_NE(movie(), nullptr);
        player = movie();
    }
    bool onScreen() { return player->view()->isDescendantOfView(list->view().get()); }
    std::shared_ptr<ContentTableViewController> list;
    std::shared_ptr<MPMoviePlayerController> player;
};

TEST_F(FileListPlayer, TheEndOfTheFileLeavesThePlayerFullScreen) {
    run("wait 1.5");
    EXPECT_EQ(player->playbackState(), MPMoviePlaybackStateStopped);
    EXPECT_TRUE(player->isFullscreen());
    EXPECT_TRUE(onScreen());
    EXPECT_TRUE(show()["alerts"].empty());
}

TEST_F(FileListPlayer, FinishNotificationsByReason) {
    struct Case {
        std::string what;
        std::shared_ptr<NSDictionary> info;
        bool staysFullscreen;
        json alert;   // [title, message], or null
        bool logsError;
    };
    const std::vector<Case> cases{
        {"ended", reason(0), true, nullptr, false},
        {"no user info", nullptr, true, nullptr, false},
        {"user exited", reason(2), false, nullptr, false},
        {"error with its description", reason(1, NSError::make("AVFoundationErrorDomain", -11800, "The operation could not be completed")),
         false, json({"Error", "The operation could not be completed"}), true},
        {"error without an error entry", reason(1), false, json({"Error", "Playback not possible."}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        if (!player->isFullscreen()) {
            run("double-tap 1 0");
            player = movie();
        }
        postFinish(player, c.info);
        run("idle");
        EXPECT_EQ(player->isFullscreen(), c.staysFullscreen);
        EXPECT_EQ(onScreen(), c.staysFullscreen);
        json alert = topAlert();
        if (c.alert.is_null()) {
            EXPECT_TRUE(alert.is_null());
        } else {
            ASSERT_FALSE(alert.is_null());
            EXPECT_EQ(alert["title"], c.alert[0]);
            EXPECT_EQ(alert["message"], c.alert[1]);
            EXPECT_EQ(alert["buttons"], json({"OK"}));
            run("alert 0");
        }
        EXPECT_EQ(log.count("MPMovieFinishReasonPlaybackError"), c.logsError ? 1u : 0u);
    }
}

TEST_F(FileListPlayer, DoneTakesThePlayerDownAndLaterNotificationsDoNothing) {
    EXPECT_EQ(player->done(), "");
    EXPECT_FALSE(player->isFullscreen());
    EXPECT_FALSE(onScreen());
    EXPECT_EQ(player->playbackState(), MPMoviePlaybackStateStopped);
    postFinish(player, reason(1));
    run("idle");
    EXPECT_TRUE(show()["alerts"].empty());
    EXPECT_NE(player->done(), "");
}

TEST_F(FileListPlayer, AFileGoneBeforeTheDoubleTapShowsPlaybackNotPossible) {
    EXPECT_EQ(player->done(), "");
    ASSERT_TRUE(NSFileManager::defaultManager()->removeItemAtPath(list->getURLFromIndexPath(NSIndexPath::indexPathForRowInSection(0, 0))->path()));
    run("double-tap 0 0");
    json alert = topAlert();
    ASSERT_FALSE(alert.is_null());
    EXPECT_EQ(alert["title"], "Error");
    EXPECT_EQ(alert["message"], "Playback not possible.");
    EXPECT_EQ(movie(), player);   // no new player was made
    LogCapture log;
    run("alert 0");
    EXPECT_EQ(log.count("unknown alertview tag: 0"), 1u);
}

TEST_F(FileListTest, AlertsAreDispatchedByTagAndButton) {
    installTones(kApp, "Tones", "com.example.tones", {"a.wav"});
    launchAndSearch();
    auto list = openApp();
    ASSERT_NE(list, nullptr);
    auto active = NSIndexPath::indexPathForRowInSection(0, 0);
    list->setCurrentlyActiveCell(active);
    std::string path = list->getURLFromIndexPath(active)->path();
    struct Case {
        long tag;
        long button;
        std::string pasteboard;
        std::string logged;
    };
    const std::vector<Case> cases{
        {1, 0, path, ""},
        {1, 1, "", ""},
        {-1, 0, "", ""},
        {7, 0, "", "unknown alertview tag: 7"},
        {7, 1, "", "unknown alertview tag: 7"},
    };
    auto delegate = std::dynamic_pointer_cast<UIAlertViewDelegate>(list);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag) + " " + std::to_string(c.button));
        UIPasteboard::generalPasteboard()->setString("");
        LogCapture log;
        auto alert = UIAlertView::make("Path", path, delegate, "Copy", {"OK"});
        alert->setTag(c.tag);
        alert->show();
        ASSERT_EQ(run("alert " + std::to_string(c.button)), "");
        run("idle");
        EXPECT_EQ(UIPasteboard::generalPasteboard()->string().value_or(""), c.pasteboard);
        if (!c.logged.empty()) {
            EXPECT_EQ(log.count(c.logged), 1u);
        }
        EXPECT_EQ(log.count("unknown alertview tag"), c.logged.empty() ? 0u : 1u);
        EXPECT_EQ(movie(), nullptr);
    }
}

TEST_F(FileListTest, TheActionButtonShowsUnlessTheBarHasARightButtonOrTheAppIsNumberNine) {
    installTones(kApp, "Tones", "com.example.tones", {"a.wav"});
    launchAndSearch();
    auto app = shell.delegate()->appsTableViewController()->coreDataHelper()->fetchedResultsController()->fetchedObjects().front();
    auto record = std::dynamic_pointer_cast<TrovixApp>(app);
    struct Case {
        std::string what;
        unsigned application;
        bool ownButton;
        json right;
    };
    const std::vector<Case> cases{
        {"this build", 4, false, "Action"},
        {"application 9", 9, false, nullptr},
        {"a right button already", 4, true, "Mine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shell.delegate()->setApplication(c.application);
        auto list = std::make_shared<ContentTableViewController>();
        if (c.ownButton)
            list->navigationItem()->setRightBarButtonItem(
                UIBarButtonItem::initWithTitleStyleTargetAction("Mine", UIBarButtonItemStylePlain, nullptr, ""));
        list->initWithTrovixApp(record);
        list->view();
        auto right = list->navigationItem()->rightBarButtonItem();
        if (c.right.is_null()) {
            EXPECT_EQ(right, nullptr);
        } else {
            ASSERT_NE(right, nullptr);
            EXPECT_EQ(right->isSystemItem() ? right->systemItemName() : right->title(), c.right.get<std::string>());
        }
        EXPECT_EQ(list->title(), "Tones");
        EXPECT_FALSE(list->multipleSelectionMode());
        ASSERT_NE(list->openOriginalInExternalAppSelectedURIs(), nullptr);
        EXPECT_EQ(list->openOriginalInExternalAppSelectedURIs()->count(), 0u);
    }
    shell.delegate()->setApplication(AppDelegate::kApplicationFlavour);
    // The Action button and a row's detail button open their sheets.
    openApp();
    EXPECT_EQ(run("bar right"), "");
    EXPECT_EQ(show()["sheet"]["tag"], -1);
    EXPECT_EQ(run("sheet 3"), "");
    EXPECT_EQ(run("accessory 0 0"), "");
    json screen = show();
    EXPECT_EQ(screen["sheet"]["tag"], 0);
    EXPECT_TRUE(screen["alerts"].empty());
}
