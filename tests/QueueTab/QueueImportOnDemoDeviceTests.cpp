// Queued files of the demo device prepared and imported by the real velmora, worked by a driver
// script: a song with artwork in its tag, one whose album holds "/", one of an app without
// iTunesArtwork (nor icon) and a 45 s tone as ringtone. The Queue tab shows each row's thumbnail
// from the images folder of the app's temporary folder, "Import" ends with the completion
// alert, and the ringtone in the ringtone store is trimmed to the set 30 s.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

#include "DemoDevice.h"
#include "MediaFiles.h"
#include "VelmoraRun.h"

using nlohmann::json;

namespace {

const char* kFirstSearch = "wait 2.1\nalert 1\nidle\nalert 0\nidle\n";
const char* kImages = "/tmp/com.velmora.plus/images/";

void leaveOutInterstitials(const DemoDevice& demo) {
    std::ofstream(demo.host("/var/mobile/Library/Preferences/com.velmora.plus.plist"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>AdsNoFill</key><true/></dict></plist>\n";
}

// Runs the first search; answers "S R" of each app's row on the Apps screen (an app whose row is
// off screen by its letter section).
std::map<std::string, std::string> firstSearchAndRowsOf(const DemoDevice& demo, const std::vector<std::string>& apps) {
    VelmoraRun run(demo.root(), std::string(kFirstSearch) + "show\nquit\n");
    EXPECT_TRUE(run.finish()) << run.describe();
    std::map<std::string, std::string> rows;
    auto shows = run.shows();
    if (shows.size() != 1) return rows;
    const auto& sections = shows[0]["sections"];
    for (const auto& app : apps) {
        std::string letter(1, static_cast<char>(std::toupper(static_cast<unsigned char>(app[0]))));
        for (size_t s = 0; s < sections.size(); ++s)
            for (size_t r = 0; r < sections[s]["rows"].size(); ++r)
                if (sections[s]["rows"][r].value("text", "") == app ||
                    (sections[s]["title"] == letter && sections[s]["rows"].size() == 1))
                    rows[app] = std::to_string(s) + " " + std::to_string(r);
    }
    return rows;
}

// Opens the app's list, hands the file at ROW to the queue of that index of "Add to...", lets the
// summary go and comes back to the Apps screen.
std::string queueFrom(const std::string& appRow, const std::string& fileRow, int queue) {
    return "scroll " + appRow + "\ntap " + appRow + "\nidle\nscroll " + fileRow + "\naccessory " + fileRow +
           "\nidle\nsheet 1\nidle\nsheet " + std::to_string(queue) + "\nidle\nwait 3.1\nback\nidle\n";
}

}  // namespace

TEST(QueueImportOnDemoDevice, QueuedRowsShowTheirArtworkFilesAndImportEndsWithTheRingtoneTrimmed) {
    DemoDevice demo;
    leaveOutInterstitials(demo);
    auto apps = firstSearchAndRowsOf(demo, {"Aurora Beats", "Lullaby Box", "iRingtones"});
    ASSERT_EQ(apps.size(), 3u);
    // Aurora Beats: "01 Intro.mp3" first in "#", "Thunder.mp3" after "tap.wav" in "T"; Lullaby
    // Box: "rain.wav" alone in "R"; iRingtones: "Long Chime.wav" alone in "L".
    std::string script = queueFrom(apps["Aurora Beats"], "0 0", 0) + queueFrom(apps["Aurora Beats"], "4 1", 0) +
                         queueFrom(apps["Lullaby Box"], "2 0", 0) + queueFrom(apps["iRingtones"], "2 0", 1) +
                         "tab 2\nidle\nshow\nbar left\n";
    // The run on the clock, a second at a time, until its alert.
    for (int i = 0; i < 40; ++i) script += "wait 1\n";
    VelmoraRun run(demo.root(), script + "show\nquit\n");
    ASSERT_TRUE(run.finish(600)) << run.describe();
    EXPECT_TRUE(run.errors().empty()) << run.output();
    auto s = run.shows();
    ASSERT_EQ(s.size(), 2u) << run.output();

    const json& queue = s[0];
    EXPECT_EQ(queue["tabs"]["items"][2]["badge"], "4");
    ASSERT_EQ(queue["sections"].size(), 2u) << queue.dump();
    EXPECT_EQ(queue["sections"][0]["title"], "iPod Library");
    EXPECT_EQ(queue["sections"][1]["title"], "Ringtones");
    // Each row's thumbnail: the tag's artwork named by album and file name (the album's "/"
    // escaped), the app's artwork copy; none for an app with neither artwork nor icon.
    std::map<std::string, json> images;
    for (const auto& section : queue["sections"])
        for (const auto& row : section["rows"]) images[row["text"]] = row["image"];
    const std::map<std::string, json> expected = {
        {"01 Intro.mp3", std::string(kImages) + "Night Drive01 Intro.mp3.jpg"},
        {"Thunder.mp3", std::string(kImages) + "AC%2FDC CoversThunder.mp3.jpg"},
        {"rain.wav", nullptr},
        {"Long Chime.wav", std::string(kImages) + "com.example.iringtones.png"},
    };
    EXPECT_EQ(images, expected) << queue.dump();
    for (const auto& [name, image] : expected)
        if (image.is_string()) {
            EXPECT_TRUE(std::filesystem::is_regular_file(demo.host(image.get<std::string>()))) << image;
        }

    const json& done = s[1];
    ASSERT_EQ(done["alerts"].size(), 1u) << done.dump();
    EXPECT_EQ(done["alerts"][0]["title"], "Queue processing complete");
    EXPECT_EQ(done["alerts"][0]["message"],
              "3 audio files were processed for the iPod library, 1 audio file was processed for Ringtones/Alert Tones.");
    EXPECT_TRUE(done["sections"].empty());
    EXPECT_EQ(done["tabs"]["items"][2]["badge"], nullptr);

    // The ringtone store holds one tone, the 45 s chime trimmed to 30 s less a hundredth.
    std::vector<std::string> tones;
    for (const auto& entry : std::filesystem::directory_iterator(demo.host("/var/mobile/Media/iTunes_Control/Ringtones")))
        if (entry.path().extension() == ".m4r") tones.push_back(entry.path().string());
    ASSERT_EQ(tones.size(), 1u);
    auto tone = MediaFiles::read(tones[0]);
    ASSERT_TRUE(tone.readable);
    EXPECT_EQ(tone.codec, "aac");
    EXPECT_NEAR(tone.seconds, 29.99, tone.frameSeconds) << tones[0];
}
