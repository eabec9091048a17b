// The item editor end to end: the real velmora on the demo device, driven by scripts. Files of
// two apps go to the queue through the file menu's "Add to...", a double tap opens their
// editor, and what is saved there shows in the queue's list.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DemoDevice.h"
#include "DemoDeviceSteps.h"
#include "VelmoraRun.h"

using nlohmann::json;

namespace {

// velmora on the demo device with the script (ended by quit): its shows, and its error lines.
struct Run {
    std::vector<json> screens;
    std::vector<std::string> errors;
};
Run drive(const DemoDevice& demo, const std::string& script) {
    VelmoraRun run(demo.root(), script + "quit\n");
    EXPECT_TRUE(run.finish()) << run.describe();
    return Run{run.shows(), run.errors()};
}

int sectionTitled(const json& screen, const std::string& title) {
    const auto& sections = screen["sections"];
    for (size_t s = 0; s < sections.size(); ++s)
        if (sections[s]["title"] == title) return static_cast<int>(s);
    return -1;
}
std::vector<std::string> fieldTexts(const json& screen) {
    std::vector<std::string> texts;
    for (const auto& f : screen["fields"]) texts.push_back(f["text"]);
    return texts;
}

}  // namespace

TEST(EditorOnDemoDevice, SongAndToneAreEditedFromTheQueueTabAndTheListFollows) {
    DemoDevice demo;

    // The first search, and where the two apps and the tone are.
    json found = DemoDeviceSteps::firstSearch(demo);
    ASSERT_TRUE(found.is_object());
    std::string aurora = DemoDeviceSteps::appRowOf(found, "Aurora Beats");
    int iSection = sectionTitled(found, "I");
    ASSERT_NE(aurora, "");
    ASSERT_GE(iSection, 0);
    auto apps = drive(demo, "scroll " + std::to_string(iSection) + " 0\nshow\n");
    ASSERT_EQ(apps.screens.size(), 1u);
    std::string ringtones = DemoDeviceSteps::rowOf(apps.screens[0], "iRingtones");
    ASSERT_NE(ringtones, "");
    auto tones = drive(demo, "scroll " + std::to_string(iSection) + " 0\ntap " + ringtones + "\nwait 0.3\nidle\nshow\n" + "back\ntap " +
                                 aurora + "\nwait 0.3\nidle\nshow\n");
    ASSERT_EQ(tones.screens.size(), 2u);
    std::string marimba = DemoDeviceSteps::rowOf(tones.screens[0], "Marimba.m4r");
    std::string intro = DemoDeviceSteps::rowOf(tones.screens[1], "01 Intro.mp3");
    ASSERT_NE(marimba, "");
    ASSERT_NE(intro, "");

    // Both files to their queues through the file menu, then their editors.
    std::ostringstream script;
    script << "tap " << aurora << "\nwait 0.3\nidle\naccessory " << intro << "\nsheet 1\nsheet 0\nidle\nwait 3\nback\n"
           << "scroll " << iSection << " 0\ntap " << ringtones << "\nwait 0.3\nidle\naccessory " << marimba
           << "\nsheet 1\nsheet 1\nidle\nwait 3\n"
           << "tab 2\nidle\nshow\n"
           // The song: its fields, then its tag artwork once the row has asked for it.
           << "double-tap 0 0\nidle\nidle\nshow\n"
           << "type 0 Intro (Live)\nbar right\nidle\nshow\nback\nidle\nshow\n"
           // The tone: its one field.
           << "double-tap 1 0\nidle\nshow\nback\nidle\n"
           // A photo of the camera roll saved: the picked image on the song's row.
           << "double-tap 0 0\nidle\ntap 1 0\nsheet 0\nidle\nshow\ntap 0 0\nidle\nidle\nshow\nbar right\nidle\nback\nidle\nshow\n"
           // No Artwork saved: the placeholder on the song's row.
           << "double-tap 0 0\nidle\ntap 1 0\nsheet 2\nbar right\nidle\nshow\nback\nidle\nshow\n";
    auto run = drive(demo, script.str());
    EXPECT_EQ(run.errors, std::vector<std::string>{});
    ASSERT_EQ(run.screens.size(), 10u);

    const json& queue = run.screens[0];
    EXPECT_EQ(queue["controller"], "QueueTableViewController");
    ASSERT_EQ(queue["sections"].size(), 2u);
    EXPECT_EQ(queue["sections"][0]["title"], "iPod Library");
    EXPECT_EQ(queue["sections"][0]["rows"][0]["text"], "01 Intro.mp3");
    EXPECT_EQ(queue["sections"][1]["title"], "Ringtones");
    EXPECT_EQ(queue["sections"][1]["rows"][0]["text"], "Marimba.m4r");
    std::string songArtwork = queue["sections"][0]["rows"][0]["image"].is_string() ? queue["sections"][0]["rows"][0]["image"] : "";
    EXPECT_NE(songArtwork, "");

    const json& song = run.screens[1];
    EXPECT_EQ(song["controller"], "QueueEditTableViewController");
    EXPECT_EQ(song["nav"]["title"], "Edit");
    EXPECT_EQ(song["nav"]["right"]["title"], "Save");
    EXPECT_EQ(song["nav"]["right"]["enabled"], false);
    EXPECT_EQ(fieldTexts(song),
              (std::vector<std::string>{"Intro", "The Aurora Set", "Night Drive", "Electronic", "Mara Lindqvist", "1"}));
    EXPECT_EQ(song["fields"][5]["keyboard"], "number-pad");
    EXPECT_EQ(song["sections"][0]["title"], "01 Intro.mp3");
    EXPECT_EQ(song["sections"][1]["title"], "Album art");
    EXPECT_EQ(song["sections"][1]["rows"][0]["height"], 352.0);
    EXPECT_EQ(song["sections"][1]["rows"][0]["contentImage"], songArtwork);   // the high-quality file of the same name

    const json& saved = run.screens[2];
    EXPECT_EQ(fieldTexts(saved)[0], "Intro (Live)");
    EXPECT_EQ(saved["nav"]["right"]["enabled"], false);
    const json& listAfter = run.screens[3];
    EXPECT_EQ(listAfter["controller"], "QueueTableViewController");
    EXPECT_EQ(listAfter["sections"][0]["rows"][0]["detail"], "Intro (Live)");

    const json& tone = run.screens[4];
    EXPECT_EQ(tone["controller"], "QueueEditTableViewController");
    EXPECT_EQ(fieldTexts(tone), std::vector<std::string>{"Marimba"});
    ASSERT_EQ(tone["sections"].size(), 1u);
    EXPECT_EQ(tone["sections"][0]["rows"][0]["text"], "Name");

    const json& picker = run.screens[5];
    EXPECT_EQ(picker["modal"]["class"], "UIImagePickerController");
    const json& picked = run.screens[6];
    EXPECT_EQ(picked["controller"], "QueueEditTableViewController");
    EXPECT_EQ(picked["modal"], nullptr);
    EXPECT_EQ(picked["nav"]["right"]["enabled"], true);
    std::string photo = picked["sections"][1]["rows"][0]["contentImage"].is_string() ? picked["sections"][1]["rows"][0]["contentImage"] : "";
    EXPECT_NE(photo.find("/images/id"), std::string::npos) << photo;
    EXPECT_EQ(run.screens[7]["sections"][0]["rows"][0]["image"], photo);

    const std::string placeholder = "/System/Library/Frameworks/MediaPlayer.framework/music-noartplaceholder@2x.png";
    const json& noArtwork = run.screens[8];
    EXPECT_EQ(noArtwork["sections"][1]["rows"][0]["contentImage"], placeholder);
    const json& listLast = run.screens[9];
    EXPECT_EQ(listLast["sections"][0]["rows"][0]["image"], placeholder);
    EXPECT_EQ(listLast["sections"][0]["rows"][0]["detail"], "Intro (Live)");
}
