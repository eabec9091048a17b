// The file menus of the real velmora on the demo device, worked by driver scripts as a person
// works them: the path viewer and its Copy, "Open original" in a file manager, a copy handed to
// another app, and a zip mail of the selected files into the Outbox.
#include <gtest/gtest.h>

#include <filesystem>

#include "DemoDevice.h"
#include "VelmoraRun.h"

using nlohmann::json;

namespace {

// The first start: the first-search prompt answered with OK, then the summary.
const char* kFirstSearch = "wait 2.1\nalert 1\nidle\nalert 0\nidle\n";
// The demo device's app whose file names hold URL-special characters, and that file's row in
// the app's list (section "T", before "Tremolo.wav").
const char* kApp = "Zither";
const char* kTake = "Take #2 \"live\"; 100% why?.mp3";
const char* kTakeRow = "1 0";

// Runs the first search on the device; answers "S R" of the app's row on the Apps screen.
std::string firstSearchAndRowOf(const DemoDevice& demo, const std::string& app) {
    VelmoraRun run(demo.root(), std::string(kFirstSearch) + "show\nquit\n");
    EXPECT_TRUE(run.finish()) << run.describe();
    auto shows = run.shows();
    if (shows.size() != 1) return "";
    const auto& sections = shows[0]["sections"];
    for (size_t s = 0; s < sections.size(); ++s)
        for (size_t r = 0; r < sections[s]["rows"].size(); ++r)
            if (sections[s]["rows"][r]["text"] == app) return std::to_string(s) + " " + std::to_string(r);
    // Rows off screen carry no text: the app's letter section then.
    for (size_t s = 0; s < sections.size(); ++s)
        if (sections[s]["title"] == app.substr(0, 1) && sections[s]["rows"].size() == 1) return std::to_string(s) + " 0";
    return "";
}

std::vector<std::string> buttonsOf(const json& sheet) {
    return sheet.is_object() ? sheet["buttons"].get<std::vector<std::string>>() : std::vector<std::string>{};
}

}  // namespace

TEST(FileActionsOnDemoDevice, PathViewerOpenOriginalAndACopyForAnotherApp) {
    DemoDevice demo;
    std::string appRow = firstSearchAndRowOf(demo, kApp);
    ASSERT_FALSE(appRow.empty());
    std::string menu = std::string("accessory ") + kTakeRow + "\nidle\nsheet 0\nidle\n";   // the file menu, "Open in..."
    VelmoraRun run(demo.root(), "tap " + appRow + "\nidle\n" +
                                    // The path viewer, then its Copy.
                                    menu + "sheet 1\nidle\nshow\nalert 0\nidle\nshow\n" +
                                    // "External app (original)": the file managers, Filza.
                                    menu + "sheet 3\nwait 0.2\nshow\nsheet 0\nidle\nshow\n" +
                                    // "External app (copy)": the apps that take the file, Wavecut.
                                    menu + "sheet 2\nwait 0.2\nshow\nsheet 0\nidle\nshow\nquit\n");
    ASSERT_TRUE(run.finish()) << run.describe();
    EXPECT_TRUE(run.errors().empty()) << run.output();
    auto s = run.shows();
    ASSERT_EQ(s.size(), 6u) << run.output();

    ASSERT_EQ(s[0]["alerts"].size(), 1u) << s[0].dump();
    const auto& viewer = s[0]["alerts"][0];
    EXPECT_EQ(viewer["tag"], 1);
    EXPECT_EQ(viewer["title"], kTake);
    EXPECT_EQ(viewer["buttons"], (json{"Copy", "OK"}));
    std::string path = viewer["message"];
    EXPECT_EQ(path.rfind("/var/mobile/Containers/Data/Application/", 0), 0u) << path;
    EXPECT_TRUE(std::filesystem::is_regular_file(demo.host(path))) << path;
    EXPECT_EQ(s[1]["alerts"].size(), 0u);
    EXPECT_EQ(s[1]["pasteboard"], path);

    EXPECT_EQ(s[2]["sheet"]["title"], "Open original file in...");
    EXPECT_EQ(buttonsOf(s[2]["sheet"]), (std::vector<std::string>{"Filza", "iFile", "Cancel"}));
    // The path escaped as a URL path: "#", "?", ";", "%", blanks and quotes, "/" kept.
    std::string escaped = path.substr(0, path.rfind('/')) + "/Take%20%232%20%22live%22%3B%20100%25%20why%3F.mp3";
    EXPECT_EQ(s[3]["opened"], (json{"filza://" + escaped}));

    EXPECT_EQ(s[4]["sheet"]["owner"], "UIDocumentInteractionController");
    EXPECT_EQ(buttonsOf(s[4]["sheet"]), (std::vector<std::string>{"Wavecut", "Filza", "Cancel"}));
    EXPECT_EQ(s[5]["documents"], (json{{{"app", "org.velmora.wavecut"}, {"name", "Wavecut"}, {"file", path}}}));
}
