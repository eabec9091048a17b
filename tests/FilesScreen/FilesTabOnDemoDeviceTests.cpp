// The Files tab of the real velmora on the demo device, driven by scripts: the stack it opens
// at, a file handed in by URL, a folder of audio whose files play on a tap, open in the built-in
// player on a double tap and go after a swipe and the confirmation, and a pull that lists a
// file put there meanwhile; and the app run as root with and without root's override of
// file modes (setpriv takes CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH out of the bounding set):
// the folder of mode 000 under Media is listed and opens with its file only while the override
// stands; without it the folder is not listed, and as the folder stored last it opens as an
// empty screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "DemoDevice.h"
#include "DemoDeviceSteps.h"
#include "TestDevice.h"
#include "VelmoraRun.h"

using nlohmann::json;
using DemoDeviceSteps::rowOf;

namespace {

const VelmoraRun::Options kWithoutOverride{{"setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"}, {}};

std::vector<std::string> rowsOf(const json& show) {
    std::vector<std::string> out;
    for (const auto& section : show["sections"])
        for (const auto& row : section["rows"]) out.push_back(row.value("text", ""));
    return out;
}

bool has(const std::vector<std::string>& rows, const std::string& text) {
    return std::find(rows.begin(), rows.end(), text) != rows.end();
}

// A tap opens a folder once the double-tap window has passed.
std::string opening(const std::string& row) { return "tap " + row + "\nidle\nwait 0.5\nidle\n"; }
std::string open(const std::string& row) { return opening(row) + "show\n"; }

}  // namespace

TEST(FilesTabOnDemoDevice, OpensAtVarMobileAndAHandedInFileOpensItsFolder) {
    DemoDevice demo;
    VelmoraRun run(demo.root(), std::string(DemoDeviceSteps::kFirstSearch) +
                                    "tab 1\nidle\nshow\nback\nidle\nshow\nback\nidle\nshow\n"
                                    // From the Apps tab, a file handed in by URL.
                                    "tab 0\nidle\nopen-url file:///var/mobile/Documents/Inbox/Handed%20in.m4a\nidle\nshow\nquit\n");
    ASSERT_TRUE(run.finish()) << run.describe();
    EXPECT_TRUE(run.errors().empty()) << run.output();
    auto s = run.shows();
    ASSERT_EQ(s.size(), 4u) << run.output();
    struct Screen {
        const char* header;
        const char* title;
        int depth;
        json backTitle;
    } expected[] = {{"/var/mobile", "mobile", 3, "var"}, {"/var", "var", 2, "/"}, {"/", "/", 1, nullptr}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].header);
        EXPECT_EQ(s[i]["controller"], "FilesTableViewController");
        EXPECT_EQ(s[i]["header"], expected[i].header);
        EXPECT_EQ(s[i]["nav"]["title"], expected[i].title);
        EXPECT_EQ(s[i]["nav"]["depth"], expected[i].depth);
        if (expected[i].depth > 1) {
            EXPECT_EQ(s[i]["nav"]["backTitle"], expected[i].backTitle);
        }
    }
    EXPECT_TRUE(has(rowsOf(s[0]), "Media"));
    EXPECT_TRUE(has(rowsOf(s[1]), "mobile"));
    // The root's last section holds the link "var" (below the screen: a row there has no text).
    ASSERT_FALSE(s[2]["sections"].empty());
    EXPECT_EQ(s[2]["sections"].back()["title"], "V");
    EXPECT_EQ(s[3]["tabs"]["selected"], 1);
    EXPECT_EQ(s[3]["header"], "/var/mobile/Documents/Inbox");
    EXPECT_EQ(s[3]["nav"]["backTitle"], "Documents");
    EXPECT_EQ(rowsOf(s[3]), (std::vector<std::string>{"Handed in.m4a"}));
}

TEST(FilesTabOnDemoDevice, FilesPlayOpenInThePlayerAndGoAfterTheConfirmation) {
    DemoDevice demo;
    VelmoraRun first(demo.root(), std::string(DemoDeviceSteps::kFirstSearch) + "tab 1\nidle\nshow\nquit\n");
    ASSERT_TRUE(first.finish()) << first.describe();
    ASSERT_EQ(first.shows().size(), 1u) << first.output();
    // Media, then Music Box: each listing is stored, so the next start opens there.
    VelmoraRun media(demo.root(), "tab 1\nidle\n" + open(rowOf(first.shows()[0], "Media")) + "quit\n");
    ASSERT_TRUE(media.finish()) << media.describe();
    ASSERT_EQ(media.shows().size(), 1u) << media.output();
    VelmoraRun box(demo.root(), "tab 1\nidle\n" + open(rowOf(media.shows()[0], "Music Box")) + "quit\n");
    ASSERT_TRUE(box.finish()) << box.describe();
    ASSERT_EQ(box.shows().size(), 1u) << box.output();
    json listed = box.shows()[0];
    ASSERT_EQ(listed["header"], "/var/mobile/Media/Music Box");
    const std::string folder = "/var/mobile/Media/Music Box/";

    VelmoraRun run(demo.root(), "tab 1\nidle\n"
                                "tap " + rowOf(listed, "Morning Bell.mp3") + "\nidle\nwait 0.3\nshow\n"
                                "double-tap " + rowOf(listed, "evening chime.m4a") + "\nidle\nshow\nplayer done\nidle\n"
                                "delete " + rowOf(listed, "Loud Song.MP3") + "\nidle\nshow\nalert 1\nidle\nshow\nquit\n");
    ASSERT_TRUE(run.finish()) << run.describe();
    EXPECT_TRUE(run.errors().empty()) << run.output();
    auto s = run.shows();
    ASSERT_EQ(s.size(), 4u) << run.output();
    EXPECT_EQ(s[0]["playback"]["player"], "audio");
    EXPECT_EQ(s[0]["playback"]["playing"], true);
    EXPECT_EQ(s[0]["playback"]["media"], folder + "Morning Bell.mp3");
    EXPECT_EQ(s[1]["controller"], "MPMoviePlayerController");
    EXPECT_EQ(s[1]["modal"]["title"], "evening chime.m4a");
    EXPECT_EQ(s[1]["playback"]["fullscreen"], true);

    ASSERT_EQ(s[2]["alerts"].size(), 1u) << s[2].dump();
    EXPECT_EQ(s[2]["alerts"][0]["title"], "Delete");
    EXPECT_EQ(s[2]["alerts"][0]["message"], "Really delete this file? Loud Song.MP3");
    EXPECT_EQ(s[2]["alerts"][0]["buttons"], (json{"Cancel", "Delete"}));
    // The row goes and the others stay (rows below the screen have no text).
    auto shown = [](std::vector<std::string> rows) {
        rows.erase(std::remove(rows.begin(), rows.end(), ""), rows.end());
        return rows;
    };
    auto before = shown(rowsOf(listed)), after = shown(rowsOf(s[3]));
    before.erase(std::find(before.begin(), before.end(), "Loud Song.MP3"));
    EXPECT_FALSE(has(after, "Loud Song.MP3"));
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + std::min(after.size(), before.size())), before);
    EXPECT_TRUE(s[3]["alerts"].empty());
    EXPECT_FALSE(std::filesystem::exists(demo.host(folder + "Loud Song.MP3")));
}

TEST(FilesTabOnDemoDevice, APullListsAFilePutIntoTheFolderMeanwhile) {
    DemoDevice demo;
    VelmoraRun run(demo.root(), std::string(DemoDeviceSteps::kFirstSearch), {.interactive = true});
    json mobile = run.showAfter("tab 1\nidle");
    ASSERT_EQ(mobile["header"], "/var/mobile") << run.describe();
    json media = run.showAfter(opening(rowOf(mobile, "Media")));
    json box = run.showAfter(opening(rowOf(media, "Music Box")));
    ASSERT_EQ(box["header"], "/var/mobile/Media/Music Box") << box.dump();
    ASSERT_FALSE(has(rowsOf(box), "Arrived Later.wav"));
    std::filesystem::copy_file(TestDevice::fixture("tone.wav"), demo.host("/var/mobile/Media/Music Box/Arrived Later.wav"));
    json again = run.showAfter("idle");
    EXPECT_FALSE(has(rowsOf(again), "Arrived Later.wav"));   // not before the pull
    json pulled = run.showAfter("pull\nidle");
    EXPECT_EQ(pulled["header"], "/var/mobile/Media/Music Box");
    EXPECT_TRUE(has(rowsOf(pulled), "Arrived Later.wav")) << pulled.dump();
    ASSERT_TRUE(run.finish()) << run.describe();
}

TEST(FilesTabOnDemoDevice, AFolderOfModeZeroShowsOnlyWithRootsOverride) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: the folder is unreadable to anybody else";
    DemoDevice demo;
    // The first search, then the Files tab at /var/mobile.
    VelmoraRun first(demo.root(), std::string(DemoDeviceSteps::kFirstSearch) + "tab 1\nidle\nshow\nquit\n");
    ASSERT_TRUE(first.finish()) << first.describe();
    ASSERT_EQ(first.shows().size(), 1u) << first.output();
    json mobile = first.shows()[0];
    EXPECT_EQ(mobile["header"], "/var/mobile");
    std::string media = rowOf(mobile, "Media");

    // With the override: Media lists Locked, and Locked opens with its file.
    VelmoraRun root(demo.root(), "tab 1\nidle\n" + open(media) + "quit\n");
    ASSERT_TRUE(root.finish()) << root.describe();
    ASSERT_EQ(root.shows().size(), 1u) << root.output();
    json listed = root.shows()[0];
    EXPECT_EQ(listed["header"], "/var/mobile/Media");
    ASSERT_TRUE(has(rowsOf(listed), "Locked")) << listed.dump();
    VelmoraRun inside(demo.root(), "tab 1\nidle\n" + open(rowOf(listed, "Locked")) + "quit\n");
    ASSERT_TRUE(inside.finish()) << inside.describe();
    ASSERT_EQ(inside.shows().size(), 1u) << inside.output();
    EXPECT_EQ(inside.shows()[0]["header"], "/var/mobile/Media/Locked");
    EXPECT_EQ(rowsOf(inside.shows()[0]), (std::vector<std::string>{"secret.mp3"}));

    // Without it, at the next start: the stored Locked is an empty screen, Media beneath it
    // does not list it, and every other folder of Media is still there.
    VelmoraRun locked(demo.root(), "tab 1\nidle\nshow\nback\nidle\nshow\nquit\n", kWithoutOverride);
    ASSERT_TRUE(locked.finish()) << locked.describe();
    auto s = locked.shows();
    ASSERT_EQ(s.size(), 2u) << locked.output();
    EXPECT_EQ(s[0]["header"], "/var/mobile/Media/Locked");
    EXPECT_TRUE(rowsOf(s[0]).empty()) << s[0].dump();
    EXPECT_EQ(s[1]["header"], "/var/mobile/Media");
    auto withoutOverride = rowsOf(s[1]);
    EXPECT_FALSE(has(withoutOverride, "Locked")) << s[1].dump();
    auto everything = rowsOf(listed);
    everything.erase(std::find(everything.begin(), everything.end(), "Locked"));
    EXPECT_EQ(withoutOverride, everything);
}
