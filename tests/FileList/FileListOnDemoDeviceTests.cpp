// An app's file list in the real velmora on the demo device, worked by driver scripts: Drumkit
// Pro's letter sections and index, a tap that plays with the position moving on the clock, a
// double tap into the built-in player and Done, long presses into and out of multiple
// selection; a file no decoder reads through "Note", "OK" and "Error", and a file with only a
// video track under an audio name through "Note" into the built-in player; a pull once the app
// list has left the device.
#include <gtest/gtest.h>

#include <filesystem>

#include "DemoDevice.h"
#include "DemoDeviceSteps.h"
#include "VelmoraRun.h"

using nlohmann::json;
using DemoDeviceSteps::firstSearchAndRowOf;

TEST(FileListOnDemoDevice, SectionsPlaybackTheBuiltInPlayerAndMultipleSelection) {
    DemoDevice demo;
    std::string appRow = firstSearchAndRowOf(demo, "Drumkit Pro");
    ASSERT_FALSE(appRow.empty());
    VelmoraRun run(demo.root(), "tap " + appRow + "\nidle\nshow\n" +
                                    // A tap plays once the double-tap window has passed.
                                    "tap 0 0\nidle\nwait 0.2\nshow\nwait 0.5\nshow\n"
                                    "double-tap 0 1\nidle\nshow\nplayer done\nidle\nshow\n"
                                    "long-press 1 0\nidle\nshow\nlong-press 1 0\nidle\nshow\nquit\n");
    ASSERT_TRUE(run.finish()) << run.describe();
    EXPECT_TRUE(run.errors().empty()) << run.output();
    auto s = run.shows();
    ASSERT_EQ(s.size(), 7u) << run.output();

    // Letter sections, "#" first, the index naming each.
    EXPECT_EQ(s[0]["nav"]["title"], "Drumkit Pro");
    std::vector<std::string> titles;
    size_t rows = 0;
    for (const auto& section : s[0]["sections"]) {
        titles.push_back(section["title"]);
        rows += section["rows"].size();
    }
    EXPECT_EQ(s[0]["index"], json(titles));
    ASSERT_GE(titles.size(), 10u);
    EXPECT_EQ(titles[0], "#");
    EXPECT_GE(rows, 25u);   // more than a screen: the list scrolls
    std::string first = s[0]["sections"][0]["rows"][0]["text"], second = s[0]["sections"][0]["rows"][1]["text"];
    EXPECT_EQ(first, "808 Kick.wav");

    const auto& playing = s[1]["playback"];
    EXPECT_EQ(playing["player"], "audio");
    EXPECT_EQ(playing["playing"], true);
    std::string media = playing["media"];
    EXPECT_EQ(media.substr(media.rfind('/') + 1), first);
    double start = playing["position"];
    EXPECT_NEAR(s[2]["playback"]["position"].get<double>(), start + 0.5, 0.011);

    EXPECT_EQ(s[3]["controller"], "MPMoviePlayerController");
    EXPECT_EQ(s[3]["modal"]["title"], second);
    EXPECT_EQ(s[3]["playback"]["player"], "movie");
    EXPECT_EQ(s[3]["playback"]["fullscreen"], true);
    EXPECT_EQ(s[4]["controller"], "ContentTableViewController");
    EXPECT_EQ(s[4]["modal"], nullptr);

    EXPECT_EQ(s[5]["editing"], true);
    EXPECT_EQ(s[5]["sections"][1]["rows"][0]["selected"], true);
    EXPECT_EQ(s[6]["editing"], false);
}

TEST(FileListOnDemoDevice, FilesTheAudioPlayerRefusesGoThroughTheNoteToTheBuiltInPlayer) {
    struct Case {
        const char* app;
        const char* file;      // the first row of the app's list
        bool opens;            // the built-in player shows it; else "Error" and its description
    } cases[] = {
        {"Lullaby Box", "Broken.mp3", false},   // bytes no decoder reads
        {"Nightcast", "Clip.m4a", true},        // only a video track
    };
    DemoDevice demo;
    json apps = DemoDeviceSteps::firstSearch(demo);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string appRow = DemoDeviceSteps::appRowOf(apps, c.app);
        ASSERT_FALSE(appRow.empty());
        VelmoraRun run(demo.root(), "tap " + appRow + "\nidle\nshow\ntap 0 0\nidle\nwait 0.3\nshow\nalert 1\nidle\nshow\n" +
                                        (c.opens ? "player done" : "alert 0") + "\nidle\nshow\nquit\n");
        ASSERT_TRUE(run.finish()) << run.describe();
        EXPECT_TRUE(run.errors().empty()) << run.output();
        auto s = run.shows();
        ASSERT_EQ(s.size(), 4u) << run.output();
        EXPECT_EQ(s[0]["sections"][0]["rows"][0]["text"], c.file);
        ASSERT_EQ(s[1]["alerts"].size(), 1u) << s[1].dump();
        EXPECT_EQ(s[1]["alerts"][0]["title"], "Note");
        EXPECT_EQ(s[1]["alerts"][0]["message"], "Audio-only playback not possible, open in the built-in player?");
        EXPECT_EQ(s[1]["playback"], nullptr);   // no audio player was made
        if (c.opens) {
            EXPECT_EQ(s[2]["controller"], "MPMoviePlayerController");
            EXPECT_EQ(s[2]["modal"]["title"], c.file);
            EXPECT_EQ(s[2]["playback"]["video"], true);
            EXPECT_EQ(s[2]["playback"]["playing"], true);
        } else {
            ASSERT_EQ(s[2]["alerts"].size(), 1u) << s[2].dump();
            EXPECT_EQ(s[2]["alerts"][0]["title"], "Error");
            EXPECT_EQ(s[2]["alerts"][0]["message"], "Cannot Open");
            EXPECT_EQ(s[2]["controller"], "ContentTableViewController");
        }
        // Either way the list is back, with nothing over it.
        EXPECT_EQ(s[3]["controller"], "ContentTableViewController");
        EXPECT_TRUE(s[3]["alerts"].empty());
        EXPECT_EQ(s[3]["modal"], nullptr);
    }
}

TEST(FileListOnDemoDevice, APullAfterTheAppListLeftTheDeviceReportsItAndKeepsTheRows) {
    DemoDevice demo;
    std::string appRow = firstSearchAndRowOf(demo, "Drumkit Pro");
    ASSERT_FALSE(appRow.empty());
    VelmoraRun run(demo.root(), "tap " + appRow + "\nidle\n", {.interactive = true});
    json list = run.showAfter("");
    ASSERT_EQ(list["nav"]["title"], "Drumkit Pro") << run.describe();
    // The library leaves the device while the app runs: it is looked for at every search.
    ASSERT_TRUE(std::filesystem::remove(demo.host("/usr/lib/libapplist.dylib")));
    json pulled = run.showAfter("pull\nidle");
    ASSERT_EQ(pulled["alerts"].size(), 1u) << pulled.dump();
    EXPECT_EQ(pulled["alerts"][0]["title"], "Library missing");
    EXPECT_EQ(pulled["overlay"], nullptr);   // no search began
    // The rows on screen are still counted: the long press's clean-up reloads its row.
    json pressed = run.showAfter("alert 0\nidle\nlong-press 1 0\nidle");
    EXPECT_EQ(pressed["editing"], true);
    EXPECT_EQ(pressed["sections"][1]["rows"][0]["selected"], true);
    EXPECT_EQ(pressed["sections"][1]["rows"][0]["text"], list["sections"][1]["rows"][0]["text"]);
    EXPECT_EQ(pressed["index"], list["index"]);
    run.send("quit\n");
    ASSERT_TRUE(run.finish()) << run.describe();
    EXPECT_TRUE(run.errors().empty()) << run.output();
    EXPECT_NE(run.log().find("Applist not found"), std::string::npos) << run.log();
}
