// The completion alert: its message and buttons for a run's counts, and what each button opens.
#include "Device.h"
#include "ImportFixture.h"
#include "UIAlertView.h"

namespace {
struct CompletionReport : ImportFixture {
    CompletionReport() { DeviceApps(device).installSpringBoardServices(); }
};

std::vector<long> numbers(const std::shared_ptr<NSArray>& array) {
    std::vector<long> out;
    if (array)
        for (const auto& item : *array) out.push_back(static_cast<long>(cast<NSNumber>(item)->longLongValue()));
    return out;
}
}  // namespace

TEST_F(CompletionReport, MessageButtonsAndWhatEachButtonOpens) {
    struct Case {
        const char* version;
        int songs, ringtones, alertTones, podcasts, audiobooks, problems, outside;
        const char* message;
        std::vector<std::string> buttons;
        std::vector<long> missing;
        std::vector<std::string> launches;   // of the buttons after "OK", in order
    } cases[] = {
        {"10.3.3", 2, 1, 1, 0, 0, 0, 0,
         "2 audio files were processed for the iPod library, 2 audio files were processed for Ringtones/Alert Tones.",
         {"OK", "Open Settings", "Open Music app"}, {}, {"com.apple.Preferences", "com.apple.Music"}},
        {"10.3.3", 0, 0, 0, 0, 0, 0, 0, "", {"OK"}, {1, 2}, {}},
        {"10.3.3", 0, 0, 0, 0, 0, 2, 0, "\nProblem/s occurred with 2 file/s (left in queue).", {"OK"}, {1, 2}, {}},
        {"10.3.3", 0, 0, 0, 1, 1, 0, 0,
         "1 audio file was processed for the podcast library, 1 audio file was processed for the audiobook library.",
         {"OK", "Open Music app", "Open Podcasts app"}, {1}, {"com.apple.Music", "com.apple.podcasts"}},
        {"10.3.3", 0, 3, 0, 1, 0, 0, 0,
         "3 audio files were processed for Ringtones/Alert Tones, 1 audio file was processed for the podcast library.",
         {"OK", "Open Settings", "Open Podcasts app"}, {2}, {"com.apple.Preferences", "com.apple.podcasts"}},
        {"8.0", 2, 0, 0, 0, 1, 1, 2,
         "2 audio files were processed for the iPod library, 1 audio file was processed for the audiobook library (2 with "
         "JODebox).\nProblem/s occurred with 1 file/s (left in queue).",
         {"OK", "Open Music app"}, {1}, {"com.apple.Music"}},
        {"7.1", 1, 0, 0, 0, 0, 0, 1, "1 audio file was processed for the iPod library (1 with Gremlin).", {"OK", "Open Music app"},
         {1}, {"com.apple.Music"}},
        {"7.0", 1, 1, 0, 1, 0, 0, 0,
         "1 audio file was processed for the iPod library, 1 audio file was processed for Ringtones/Alert Tones, 1 audio file "
         "was processed for the podcast library.",
         {"OK", "Open Settings", "Open Music app", "Open Podcasts app"}, {}, {"com.apple.Preferences", "com.apple.Music", "com.apple.podcasts"}},
        {"6.1.6", 1, 0, 1, 1, 0, 0, 0,
         "1 audio file was processed for the iPod library, 1 audio file was processed for Ringtones/Alert Tones, 1 audio file "
         "was processed for the podcast library.",
         {"OK", "Open Settings", "Open Music app", "Open Podcasts app"}, {},
         {"com.apple.Preferences", "com.apple.mobileipod", "com.apple.podcasts"}},
    };
    for (auto& c : cases) {
        Device::shared().setSystemVersion(c.version);
        for (size_t button = 0; button < c.buttons.size(); ++button) {
            LaunchRecord::clear();
            screen->displayAlertProcessingCompleteWithCountsAndAndAndAndAndAnd(c.songs, c.ringtones, c.alertTones, c.podcasts,
                                                                               c.audiobooks, c.problems, c.outside);
            auto alert = UIAlertView::topmostAlert();
            ASSERT_TRUE(alert) << c.message;
            EXPECT_EQ(alert->tag(), 2);
            EXPECT_EQ(alert->title(), "Queue processing complete");
            EXPECT_EQ(alert->message(), c.message);
            EXPECT_EQ(alert->buttonTitles(), c.buttons) << c.message;
            EXPECT_EQ(alert->cancelButtonIndex(), 0);
            EXPECT_EQ(numbers(screen->actionAfterImportMissingButtons()), c.missing) << c.message;
            alert->dismissWithClickedButtonIndex(static_cast<long>(button));
            auto launches = LaunchRecord::launches();
            if (button == 0) {
                EXPECT_TRUE(launches.empty()) << "OK opens nothing";
            } else {
                ASSERT_EQ(launches.size(), 1u) << c.message << " button " << button;
                EXPECT_EQ(launches[0].bundleIdentifier, c.launches[button - 1]) << c.message << " button " << button;
            }
        }
    }
}

namespace {
// Sees which alerts the file list's own dispatch gets.
struct WatchedQueue : QueueTableViewController {
    std::vector<long> helped;
    void helperForAlertViewDidDismissWithButtonIndex(UIAlertView* alert, long) override { helped.push_back(alert->tag()); }
};
}  // namespace

TEST_F(CompletionReport, AlertsOfOtherTagsGoToTheFileListsDispatch) {
    auto watched = std::make_shared<WatchedQueue>();
    for (long tag : {0L, 1L, 2L, 5L}) {
        auto alert = UIAlertView::make("Title", "Message", watched, "OK", {"Other"});
        alert->setTag(tag);
        alert->show();
        alert->dismissWithClickedButtonIndex(1);
    }
    // Tag 1, the path viewer, is the file list's own; tag 2 is the completion alert's.
    EXPECT_EQ(watched->helped, (std::vector<long>{0, 5}));
    // Tag 2 with no button left out: button 1 is "Open Settings".
    ASSERT_EQ(LaunchRecord::launches().size(), 1u);
    EXPECT_EQ(LaunchRecord::launches()[0].bundleIdentifier, "com.apple.Preferences");
}
