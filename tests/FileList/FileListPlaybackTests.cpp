// Taps on an app's file list: a single tap plays directly, a double tap opens the built-in
// player, a long press switches multiple selection; playback stops when the list is left.
#include <gtest/gtest.h>

#include <cmath>

#include "AVAudioPlayer.h"
#include "AppDelegate.h"
#include "AppsTableViewController.h"
#include "FileListHarness.h"
#include "MPMoviePlayerController.h"
#include "NSString.h"
#include "UIApplication.h"
#include "UIEvent.h"
#include "UILongPressGestureRecognizer.h"

using nlohmann::json;

namespace {
const char* kApp = "E0000000-0000-0000-0000-000000000001";

std::shared_ptr<AVAudioPlayer> player() { return ContentTableViewController::sharedAudioPlayer(); }

// An empty result means either no player or one that is not playing, so tests that must tell these
// apart also look at player().
std::string playingName() {
    auto p = player();
    return p && p->isPlaying() ? NSString::lastPathComponent(p->url()->path()) : "";
}
}  // namespace

// Three tones whose names start with different letters give three sections of one row, so "tap 1
// 0" means b.wav. The tones are installed before launchAndSearch, and a null list fails SetUp,
// which keeps the test body from running.
class FileListTaps : public FileListTest {
protected:
    void SetUp() override {
        FileListTest::SetUp();
        installTones(kApp, "Tones", "com.example.tones", {"a.wav", "b.wav", "c.wav"});
        launchAndSearch();
        list = openApp();
        ASSERT_NE(list, nullptr);
    }
    std::shared_ptr<ContentTableViewController> list;
};

TEST_F(FileListTaps, ASingleTapPlaysAfterTheDoubleTapWindowAndTheSameFileAgainStopsIt) {
    ASSERT_EQ(run("tap 0 0"), "");
    EXPECT_EQ(list->currentTapCount(), 1);
    // The double-tap window is 0.2 s: at 0.19 s the tap still waits, and at 0.21 s playback has
    // been running for 0.01 s.
    run("wait 0.19");
    EXPECT_EQ(player(), nullptr);
    run("wait 0.02");
    EXPECT_EQ(playingName(), "a.wav");
    EXPECT_EQ(list->currentTapCount(), 0);
    // The position moves with the clock.
    run("wait 0.5");
    EXPECT_NEAR(player()->currentTime(), 0.51, 0.001);   // it began 0.01 s before the wait

    // Another file stops the first and plays; the playing file tapped again stops.
    auto first = player();
    run("tap 1 0");
    run("wait 0.21");
    // The pointer taken before the tap keeps the first player reachable even when the shared one
    // is replaced.
    EXPECT_FALSE(first->isPlaying());
    EXPECT_EQ(playingName(), "b.wav");
    run("tap 1 0");
    run("wait 0.21");
    EXPECT_EQ(playingName(), "");
    // Stopping keeps the shared player and its URL; only isPlaying changes.
    EXPECT_EQ(NSString::lastPathComponent(player()->url()->path()), "b.wav");
}

TEST_F(FileListTaps, AFileThatFinishedPlaysAgainOnTheNextTap) {
    run("tap 2 0");
    run("wait 0.21");
    ASSERT_EQ(playingName(), "c.wav");
    double duration = player()->duration();
    EXPECT_NEAR(duration, 1.0, 0.01);
    // The tone lasts about 1 s, so this wait runs past its end and the position rests at the
    // duration.
    run("wait 1.5");
    EXPECT_FALSE(player()->isPlaying());
    EXPECT_DOUBLE_EQ(player()->currentTime(), duration);
    run("tap 2 0");
    run("wait 0.21");
    EXPECT_EQ(playingName(), "c.wav");
    // Playback restarts from the beginning: 0.21 s after the tap, less the 0.2 s window, leaves a
    // position near 0.01.
    EXPECT_LT(player()->currentTime(), 0.05);
}

TEST_F(FileListTaps, ADoubleTapOpensTheBuiltInPlayerAndMakesNoAudioPlayer) {
    ASSERT_EQ(run("double-tap 1 0"), "");
    EXPECT_EQ(list->currentTapCount(), 0);
    // Waiting beyond the window shows that the first of the two taps left no delayed play behind.
    run("wait 0.5");
    EXPECT_EQ(player(), nullptr);
    auto movie = ContentTableViewController::sharedMoviePlayer();
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(movie->isFullscreen());
    EXPECT_EQ(movie->playbackState(), MPMoviePlaybackStatePlaying);
    EXPECT_EQ(NSString::lastPathComponent(movie->contentURL()->path()), "b.wav");
    ASSERT_NE(list->currentlyActiveCell(), nullptr);
    EXPECT_EQ(list->currentlyActiveCell()->section(), 1);
    EXPECT_TRUE(movie->view()->isDescendantOfView(list->view().get()));
}

TEST_F(FileListTaps, ADoubleTapStopsDirectPlayback) {
    run("tap 0 0");
    run("wait 0.21");
    ASSERT_EQ(playingName(), "a.wav");
    run("double-tap 2 0");
    // No wait comes before this check, so the double tap itself must stop the sound, not a later
    // timer.
    EXPECT_EQ(playingName(), "");
    EXPECT_NE(ContentTableViewController::sharedMoviePlayer(), nullptr);
}

TEST_F(FileListTaps, LongPressesSwitchMultipleSelectionOnceWhateverTheirLength) {
    struct Case {
        // The mode carries over from case to case: 0.5 s leaves it as it was, while 1.2 s and more
        // flip it once, however long the press is held.
        double seconds;
        bool editing;
    };
    // Each press in turn, on the same row: short ones are taps and change nothing.
    for (const auto& c : std::vector<Case>{{0.5, false}, {1.5, true}, {0.5, true}, {3.0, false}, {1.2, true}}) {
        SCOPED_TRACE(c.seconds);
        ASSERT_EQ(run("long-press 1 0 " + std::to_string(c.seconds)), "");
        run("wait 0.5");
        json screen = show();
        EXPECT_EQ(screen["editing"], c.editing);
        EXPECT_EQ(list->multipleSelectionMode(), c.editing);
        EXPECT_EQ(screen["sections"][0]["rows"][0]["editing"], c.editing ? json("multiselect") : json());
    }
    // The pressed row ends selected after the switch.
    EXPECT_TRUE(show()["sections"][1]["rows"][0]["selected"].get<bool>());
}

TEST_F(FileListTaps, AReusedCellKeepsOneLongPressRecogniser) {
    // Repeated reloads make the table hand out cells again, which would pile up recognisers if
    // each pass added one.
    for (int i = 0; i < 3; ++i) list->reloadDataHelper();
    run("idle");
    auto cell = list->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0));
    ASSERT_NE(cell, nullptr);
    size_t presses = 0;
    for (const auto& recognizer : cell->gestureRecognizers())
        if (recognizer->className() == "UILongPressGestureRecognizer") ++presses;
    EXPECT_EQ(presses, 1u);
    // A second recogniser on the cell could switch the mode on and straight off again, so editing
    // must still be on here.
    run("long-press 0 0 1.5");
    EXPECT_TRUE(show()["editing"].get<bool>());
}

TEST_F(FileListTaps, ATapWhileEditingPlaysNothing) {
    run("long-press 0 0 1.5");
    ASSERT_TRUE(list->multipleSelectionMode());
    run("tap 1 0");
    // This outlasts the double-tap window, so a delayed play would have begun by now; the tap
    // selects the row instead.
    run("wait 0.5");
    EXPECT_EQ(player(), nullptr);
    EXPECT_TRUE(show()["sections"][1]["rows"][0]["selected"].get<bool>());
}

TEST_F(FileListTaps, LeavingTheListStopsPlaybackAndDropsAWaitingTap) {
    run("tap 0 0");
    run("wait 0.21");
    ASSERT_EQ(playingName(), "a.wav");
    // This tap on b.wav is still inside its window when the list is left. The count falls to 0 and
    // the player's URL stays a.wav, so the waiting play never ran.
    run("tap 1 0");
    ASSERT_EQ(run("back"), "");
    EXPECT_EQ(list->currentTapCount(), 0);
    run("wait 0.5");
    EXPECT_EQ(playingName(), "");
    EXPECT_EQ(NSString::lastPathComponent(player()->url()->path()), "a.wav");
}

TEST_F(FileListTaps, ResigningStopsPlayback) {
    run("tap 0 0");
    run("wait 0.21");
    ASSERT_EQ(playingName(), "a.wav");
    ASSERT_EQ(run("resign"), "");
    // Checked straight after resigning, with no clock time passed.
    EXPECT_EQ(playingName(), "");
}

TEST_F(FileListTaps, OnlyTheTogglePlayPauseRemoteControlEventStopsPlayback) {
    struct Case {
        UIEventSubtype subtype;
        bool stops;
    };
    // The one subtype that stops playback comes last, after four that must leave a.wav playing.
    for (const auto& c : std::vector<Case>{{UIEventSubtypeRemoteControlPlay, false},
                                           {UIEventSubtypeRemoteControlPause, false},
                                           {UIEventSubtypeRemoteControlStop, false},
                                           {UIEventSubtypeRemoteControlNextTrack, false},
                                           {UIEventSubtypeRemoteControlTogglePlayPause, true}}) {
        SCOPED_TRACE(c.subtype);
        run("tap 0 0");
        run("wait 0.21");
        ASSERT_EQ(playingName(), "a.wav");
        list->remoteControlReceivedWithEvent(UIEvent::make(UIEventTypeRemoteControl, c.subtype));
        EXPECT_EQ(playingName(), c.stops ? "" : "a.wav");
        // Playback must be stopped before the next round, whose tap on the same playing file would
        // otherwise stop it instead of starting it.
        if (!c.stops) list->stopSoundFile();
    }
    EXPECT_TRUE(list->canBecomeFirstResponder());
    // A null event must be accepted; the test passes this step if the call simply returns.
    list->remoteControlReceivedWithEvent(nullptr);
}
