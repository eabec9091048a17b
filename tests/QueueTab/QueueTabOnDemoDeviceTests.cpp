// The Queue tab of the real velmora on the demo device, worked by driver scripts as a person
// works it: a file handed to the ringtone queue from its app's file menu (the list's load screen
// with the adding text, then the summary for 3 s), the Queue tab's section, row and badge, then
// "Select all" and "Remove selected" emptying the queue.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

#include "DemoDevice.h"
#include "VelmoraRun.h"

using nlohmann::json;

namespace {

// The first start: the first-search prompt answered with OK, then the summary.
const char* kFirstSearch = "wait 2.1\nalert 1\nidle\nalert 0\nidle\n";

// No interstitial comes over the screens while a script works them.
void leaveOutInterstitials(const DemoDevice& demo) {
    std::ofstream(demo.host("/var/mobile/Library/Preferences/com.velmora.plus.plist"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>AdsNoFill</key><true/></dict></plist>\n";
}

// Runs the first search on the device; answers "S R" of the app's row on the Apps screen.
std::string firstSearchAndRowOf(const DemoDevice& demo, const std::string& app) {
    VelmoraRun run(demo.root(), std::string(kFirstSearch) + "show\nquit\n");
    EXPECT_TRUE(run.finish()) << run.describe();
    auto shows = run.shows();
    if (shows.size() != 1) return "";
    const auto& sections = shows[0]["sections"];
    for (size_t s = 0; s < sections.size(); ++s)
        for (size_t r = 0; r < sections[s]["rows"].size(); ++r)
            if (sections[s]["rows"][r].value("text", "") == app) return std::to_string(s) + " " + std::to_string(r);
    // Rows off screen carry no text: the app's letter section then (its letter in capitals).
    std::string letter(1, static_cast<char>(std::toupper(static_cast<unsigned char>(app[0]))));
    for (size_t s = 0; s < sections.size(); ++s)
        if (sections[s]["title"] == letter && sections[s]["rows"].size() == 1) return std::to_string(s) + " 0";
    return "";
}

std::vector<std::string> buttonsOf(const json& sheet) {
    return sheet.is_object() ? sheet["buttons"].get<std::vector<std::string>>() : std::vector<std::string>{};
}

}  // namespace

TEST(QueueTabOnDemoDevice, AFileAddedAsRingtoneShowsInItsSectionWithTheBadgeAndSelectAllRemovesIt) {
    DemoDevice demo;
    leaveOutInterstitials(demo);
    std::string appRow = firstSearchAndRowOf(demo, "iRingtones");
    ASSERT_FALSE(appRow.empty());
    // iRingtones lists bell.caf first ("B").
    VelmoraRun run(demo.root(), "scroll " + appRow + "\ntap " + appRow + "\nidle\n" +
                                    // The file menu, "Add to...", "Ringtone queue".
                                    "accessory 0 0\nidle\nshow\nsheet 1\nidle\nshow\nsheet 1\nshow\nidle\nshow\n"
                                    // The summary stays 3 s.
                                    "wait 2.9\nshow\nwait 0.2\nshow\n"
                                    // The Queue tab; Action, "Select all"; Action, "Remove selected".
                                    "tab 2\nidle\nshow\nbar right\nidle\nshow\nsheet 1\nidle\nshow\n"
                                    "bar right\nidle\nshow\nsheet 3\nshow\nidle\nshow\nquit\n");
    ASSERT_TRUE(run.finish()) << run.describe();
    EXPECT_TRUE(run.errors().empty()) << run.output();
    auto s = run.shows();
    ASSERT_EQ(s.size(), 12u) << run.output();

    EXPECT_EQ(s[0]["sheet"]["title"], "bell.caf");
    EXPECT_EQ(buttonsOf(s[0]["sheet"]), (std::vector<std::string>{"Open in...", "Add to...", "Send via...", "Cancel"}));
    EXPECT_EQ(s[1]["sheet"]["title"], "Add to...");
    EXPECT_EQ(buttonsOf(s[1]["sheet"]), (std::vector<std::string>{"iPod Library queue", "Ringtone queue", "Alert tone queue",
                                                                  "Podcast queue", "Audiobook queue", "Cancel"}));
    // Handed to the queue: the list's load screen with the adding text, then the summary.
    EXPECT_EQ(s[2]["sheet"], nullptr);
    EXPECT_EQ(s[2]["overlay"]["text"], "Adding audio files to queue");
    EXPECT_EQ(s[3]["overlay"]["text"], "Added 1 file to queue\n\nSwitch to queue tab to import audio file.");
    EXPECT_EQ(s[3]["tabs"]["items"][2]["badge"], "1");
    EXPECT_EQ(s[4]["overlay"]["text"], "Added 1 file to queue\n\nSwitch to queue tab to import audio file.");
    EXPECT_EQ(s[5]["overlay"], nullptr);

    const json& queue = s[6];
    EXPECT_EQ(queue["controller"], "QueueTableViewController");
    EXPECT_EQ(queue["tabs"]["items"][2]["badge"], "1");
    EXPECT_EQ(queue["nav"]["left"]["title"], "Import");
    EXPECT_EQ(queue["nav"]["left"]["enabled"], true);
    EXPECT_EQ(queue["nav"]["right"]["enabled"], true);
    EXPECT_EQ(queue["header"], " Double tap on an audio file in single selection mode to edit its details before importing.");
    ASSERT_EQ(queue["sections"].size(), 1u) << queue.dump();
    EXPECT_EQ(queue["sections"][0]["title"], "Ringtones");
    ASSERT_EQ(queue["sections"][0]["rows"].size(), 1u);
    const json& row = queue["sections"][0]["rows"][0];
    EXPECT_EQ(row["text"], "bell.caf");
    // No tag in the file: its name as title. Its thumbnail is its app's artwork, copied into
    // the images folder of the app's temporary folder.
    EXPECT_EQ(row["detail"], "bell.caf");
    EXPECT_EQ(row["image"], "/tmp/com.velmora.plus/images/com.example.iringtones.png");

    EXPECT_EQ(s[7]["sheet"]["title"], "Action");
    EXPECT_EQ(buttonsOf(s[7]["sheet"]), (std::vector<std::string>{"Multiple selection", "Select all", "Select none", "Cancel"}));
    EXPECT_EQ(s[8]["editing"], true);
    EXPECT_EQ(s[8]["sections"][0]["rows"][0]["selected"], true);
    EXPECT_EQ(s[9]["sheet"]["title"], "Action (1 selected)");
    EXPECT_EQ(buttonsOf(s[9]["sheet"]),
              (std::vector<std::string>{"Single selection", "Select all", "Select none", "Remove selected", "Cancel"}));
    EXPECT_EQ(s[9]["sheet"]["destructive"], 3);
    // The removal's load screen, then the empty queue.
    EXPECT_EQ(s[10]["overlay"]["text"], "Removing files from queue");
    EXPECT_EQ(s[11]["overlay"], nullptr);
    EXPECT_TRUE(s[11]["sections"].empty()) << s[11].dump();
    EXPECT_EQ(s[11]["tabs"]["items"][2]["badge"], nullptr);
}
