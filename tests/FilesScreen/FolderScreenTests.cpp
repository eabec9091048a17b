// A folder screen worked through the driver: its cells, taps and double taps on folders and
// files, playback that stops when the screen goes, and deletion with its confirmation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "AVAudioPlayer.h"
#include "AppDelegate.h"
#include "DeviceApps.h"
#include "FileSearch.h"
#include "FilesTableViewController.h"
#include "HostLibraries.h"
#include "MPMoviePlayerController.h"
#include "NSString.h"
#include "NSURL.h"
#include "NSUserDefaults.h"
#include "ShellHarness.h"
#include "UINavigationController.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {
const std::string kMusic = "/var/mobile/Media/Music";

// The app started with the Files tab on /var/mobile/Media/Music, which holds a.mp3, B.mp3, a
// file that is no audio at all named broken.mp3, the folder Sub (with c.mp3) and the link
// Link to it; the first search declined.
struct MusicFolder {
    // Built before the constructor's body runs, which needs its device to put the files on.
    ShellHarness shell;
    MusicFolder() {
        // All files have to be in place before the launch, because the folder is listed during it.
        const auto& d = shell.device();
        d.mkdirs("/usr/lib");
        d.copyIn(hostMagicLibraryPath(), FileSearch::kMagicLibraryPath);
        d.copyIn(TestDevice::fixture("id3-tags.mp3"), stored("/a.mp3"));
        d.copyIn(TestDevice::fixture("id3-tags.mp3"), stored("/B.mp3"));
        d.write(stored("/broken.mp3"), "no audio in here\n");
        d.copyIn(TestDevice::fixture("tone.wav"), stored("/Sub/c.mp3"));
        d.link(stored("/Link"), "Sub");
        // The shared players are static and outlive a test, so one left by an earlier test would
        // show up in playing() or as a movie player nobody opened here.
        ContentTableViewController::setSharedAudioPlayer(nullptr);
        ContentTableViewController::setSharedMoviePlayer(nullptr);
        // Stored before the launch, which opens the Files tab on the folder found under this key.
        NSUserDefaults::standardUserDefaults()->setObject(NSStr(kMusic), "lastPath");
        shell.launch();
        // The Apps tab's first-search prompt is declined, so that no alert takes the touches.
        shell.run("wait 2.5");
        // Button 0 declines. The check keeps the setup working when no prompt has come up by then.
        if (!shell.show()["alerts"].empty()) shell.run("alert 0");
        shell.run("tab 1");
    }
    // The name has to begin with a slash, as it is appended directly: "/a.mp3" gives
    // /var/mobile/Media/Music/a.mp3.
    static std::string stored(const std::string& name) { return DeviceApps::stored(kMusic + name); }
    std::string host(const std::string& name) const { return shell.device().host(stored(name)); }

    std::string run(const std::string& command) { return shell.run(command); }
    json show() { return shell.show(); }
    std::shared_ptr<FilesTableViewController> top() const {
        auto navigation = shell.delegate()->filesView()->navigationController();
        return std::dynamic_pointer_cast<FilesTableViewController>(navigation->viewControllers().back());
    }
    // Taps and lets the double-tap window pass.
    void tap(int section, int row) {
        // A failed ASSERT returns from tap() only, so the calling test goes on after it.
        ASSERT_EQ(run("tap " + std::to_string(section) + " " + std::to_string(row)), "");
        run("wait 0.21");
        run("idle");
    }
    // The state is held in a local while its rows are walked; looping over show()["sections"]
    // directly would leave the references pointing into a destroyed temporary.
    std::vector<std::string> rowTexts(int section) {
        std::vector<std::string> texts;
        json screen = show();
        for (const auto& row : screen["sections"][section]["rows"]) texts.push_back(row["text"]);
        return texts;
    }
};

// Gives the file name only while sound is running. No player and a stopped player both give an
// empty string.
std::string playing() {
    auto player = ContentTableViewController::sharedAudioPlayer();
    return player && player->isPlaying() ? NSString::lastPathComponent(player->url()->path()) : "";
}
}  // namespace

TEST(FolderScreen, FoldersShowTheFolderIconAndFilesTheirDurationAndTheFileIcon) {
    MusicFolder m;
    json screen = m.show();
    EXPECT_EQ(screen["header"], kMusic);
    // The section numbers used in all these tests are positions in this index: 0 is A with a.mp3,
    // 1 is B with B.mp3 and broken.mp3, 2 is L with Link, 3 is S with Sub.
    EXPECT_EQ(screen["index"], json({"A", "B", "L", "S"}));
    ASSERT_EQ(screen["sections"].size(), 4u);
    EXPECT_EQ(m.rowTexts(1), (std::vector<std::string>{"B.mp3", "broken.mp3"}));
    for (auto [section, row] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}) {
        json cell = screen["sections"][section]["rows"][row];
        EXPECT_EQ(cell["accessory"], "detail");
        // The whole text must match: minutes of any length, a colon and two digits of seconds, as
        // in "3:07".
        EXPECT_TRUE(std::regex_match(cell["badge"].get<std::string>(), std::regex("[0-9]+:[0-9][0-9]")));
        // The pattern accepts "0:00" as well, which is the badge of an unreadable file, so it is
        // ruled out separately.
        EXPECT_NE(cell["badge"], "0:00");
        EXPECT_NE(cell["image"].get<std::string>().find("1019-music-note-2-selected"), std::string::npos) << cell["image"];
    }
    // A file that cannot be read has no duration.
    EXPECT_EQ(screen["sections"][1]["rows"][1]["badge"], "0:00");
    for (int section : {2, 3}) {
        json cell = screen["sections"][section]["rows"][0];
        EXPECT_EQ(cell["accessory"], "disclosure");
        // A folder has no badge at all, which is a JSON null and differs from the "0:00" of a file
        // without a duration.
        EXPECT_EQ(cell["badge"], nullptr);
        EXPECT_TRUE(NSString::hasSuffix(cell["image"], "/GenericTabs/710-folder.png")) << cell["image"];
    }
}

TEST(FolderScreen, ATapOpensAFolderOrALinkToOneByItsOwnPathAndPlaysAFile) {
    MusicFolder m;
    m.tap(3, 0);
    EXPECT_EQ(m.show()["header"], kMusic + "/Sub");
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("lastPath"), kMusic + "/Sub");
    ASSERT_EQ(m.run("back"), "");
    // The header shows the link's path and not that of Sub, though the rows are those of Sub.
    m.tap(2, 0);
    EXPECT_EQ(m.show()["header"], kMusic + "/Link");
    EXPECT_EQ(m.top()->files(), std::vector<std::string>{"c.mp3"});
    ASSERT_EQ(m.run("back"), "");
    m.tap(0, 0);
    EXPECT_EQ(playing(), "a.mp3");
    // Opening a subfolder stops it; so does leaving the tab.
    m.tap(3, 0);
    // The tap on Sub pushed a new screen over the one that started a.mp3, which ends the playback.
    EXPECT_EQ(playing(), "");
    // The screen on view is now Sub, so section 0, row 0 means c.mp3 here and no longer a.mp3.
    m.tap(0, 0);
    EXPECT_EQ(playing(), "c.mp3");
    m.run("tab 0");
    EXPECT_EQ(playing(), "");
}

TEST(FolderScreen, TheRootScreensRowsOpenPlainPaths) {
    MusicFolder m;
    // Each path component has its own screen, so four steps lead from Music to "/". The answers
    // are not checked, and the fifth step may find nothing to go back to.
    for (int i = 0; i < 5; ++i) m.run("back");
    json screen = m.show();
    ASSERT_EQ(screen["nav"]["title"], "/");
    // The place of "var" depends on what else the device's root holds, so the row is looked up by
    // its text; -1 stands for not found and ends the test before the tap.
    int section = -1, row = -1;
    for (size_t s = 0; s < screen["sections"].size(); ++s)
        for (size_t r = 0; r < screen["sections"][s]["rows"].size(); ++r)
            if (screen["sections"][s]["rows"][r]["text"] == "var") section = static_cast<int>(s), row = static_cast<int>(r);
    ASSERT_GE(section, 0);
    m.tap(section, row);
    EXPECT_EQ(m.show()["header"], "/var");
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("lastPath"), "/var");
}

TEST(FolderScreen, ADoubleTapOpensAFileInTheBuiltInPlayerAndNeverAFolder) {
    MusicFolder m;
    ASSERT_EQ(m.run("double-tap 3 0"), "");
    // Long enough for a single tap still waiting for its second one to act, so an unwanted opening
    // of Sub would show in the title.
    m.run("wait 0.5");
    m.run("idle");
    EXPECT_EQ(m.show()["nav"]["title"], "Music");
    EXPECT_EQ(ContentTableViewController::sharedMoviePlayer(), nullptr);
    EXPECT_EQ(playing(), "");
    ASSERT_EQ(m.run("double-tap 1 0"), "");
    // No wait is needed: the player exists as soon as the double tap has been handled.
    auto movie = ContentTableViewController::sharedMoviePlayer();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->contentURL()->path(), kMusic + "/B.mp3");
    EXPECT_TRUE(movie->isFullscreen());
}

TEST(FolderScreen, WhileEditingATapOnAFolderDoesNothing) {
    MusicFolder m;
    // A long press on a folder does not switch multiple selection; on a file it does.
    ASSERT_EQ(m.run("long-press 3 0"), "");
    m.run("wait 0.5");
    EXPECT_FALSE(m.show()["editing"].get<bool>());
    ASSERT_EQ(m.run("long-press 0 0"), "");
    m.run("wait 0.5");
    json screen = m.show();
    ASSERT_TRUE(screen["editing"].get<bool>());
    // The editing style is decided row by row: files can be selected, folders cannot, even while
    // the whole screen is in editing mode.
    EXPECT_EQ(screen["sections"][1]["rows"][0]["editing"], "multiselect");
    EXPECT_EQ(screen["sections"][3]["rows"][0]["editing"], "none");
    // The path is compared besides the title, to show that the tap neither opened Sub nor replaced
    // the screen.
    m.tap(3, 0);
    EXPECT_EQ(m.show()["nav"]["title"], "Music");
    EXPECT_EQ(m.top()->path(), kMusic);
}

TEST(FolderScreen, DeletingAsksFirstAndCancelKeepsTheFile) {
    MusicFolder m;
    // A driver command that succeeds answers with an empty string, so any text means that the
    // swipe was refused.
    EXPECT_NE(m.run("delete 3 0"), "");   // a folder has no delete style
    ASSERT_EQ(m.run("delete 0 0"), "");
    json alert = m.show()["alerts"].back();
    EXPECT_EQ(alert["title"], "Delete");
    EXPECT_EQ(alert["message"], "Really delete this file? a.mp3");
    EXPECT_EQ(alert["buttons"], json({"Cancel", "Delete"}));
    // The row is remembered from the question to the answer, and both answers must clear it, or a
    // later one could act on an old row.
    EXPECT_NE(m.top()->indexPathToDelete(), nullptr);
    ASSERT_EQ(m.run("alert 0"), "");
    EXPECT_TRUE(fs::exists(m.host("/a.mp3")));
    EXPECT_EQ(m.top()->indexPathToDelete(), nullptr);
    EXPECT_EQ(m.rowTexts(0), std::vector<std::string>{"a.mp3"});

    // "Delete": the file goes, its section stays empty until the folder is listed again.
    ASSERT_EQ(m.run("delete 0 0"), "");
    // The number is the position in the alert's buttons: 0 is "Cancel", 1 is "Delete".
    ASSERT_EQ(m.run("alert 1"), "");
    EXPECT_FALSE(fs::exists(m.host("/a.mp3")));
    EXPECT_EQ(m.top()->indexPathToDelete(), nullptr);
    json screen = m.show();
    EXPECT_TRUE(screen["alerts"].empty());
    // Only the row goes. Dropping the section as well would renumber those after it, so A stays
    // with no rows until the refresh below removes it from the index.
    ASSERT_EQ(screen["sections"].size(), 4u);
    EXPECT_EQ(screen["sections"][0]["title"], "A");
    EXPECT_TRUE(screen["sections"][0]["rows"].empty());
    EXPECT_EQ(screen["index"], json({"A", "B", "L", "S"}));
    m.run("pull");
    m.run("idle");
    EXPECT_EQ(m.show()["index"], json({"B", "L", "S"}));
}

TEST(FolderScreen, TheAnswerActsOnTheEntryAsItIsThenAndNeverOnAFolder) {
    // Each case changes a.mp3 on disk while the question is open. The deletion has to judge what
    // stands there when "Delete" is pressed, not what the row showed at the swipe.
    struct Case {
        std::string name;
        std::function<void(const MusicFolder&)> change;   // between the swipe and "Delete"
        bool errorAlert;
        bool entryGone;                                      // nothing at all stands at a.mp3 after
        std::string survivor;                                // a file that must still be there
        std::vector<std::string> rowsOfA;                    // after the answer
    };
    const std::vector<Case> cases = {
        {"a folder swapped in survives with its contents",
         [](const MusicFolder& m) {
             // The file must go first, as a folder cannot be created over an existing name.
             fs::remove(m.host("/a.mp3"));
             fs::create_directory(m.host("/a.mp3"));
             std::ofstream(m.host("/a.mp3/inside.txt")) << "keep me\n";
         },
         true, false, "/a.mp3/inside.txt", {"a.mp3"}},
        {"a link swapped in is removed without its target",
         [](const MusicFolder& m) {
             fs::remove(m.host("/a.mp3"));
             // A relative target is read from the link's own folder, so it names Sub/c.mp3 inside
             // Music.
             fs::create_symlink("Sub/c.mp3", m.host("/a.mp3"));
         },
         false, true, "/Sub/c.mp3", {}},
        {"a file that vanished", [](const MusicFolder& m) { fs::remove(m.host("/a.mp3")); }, true, true, "/B.mp3", {"a.mp3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new device and app for each case, since every case alters the files.
        MusicFolder m;
        ASSERT_EQ(m.run("delete 0 0"), "");
        c.change(m);
        ASSERT_EQ(m.run("alert 1"), "");
        json alerts = m.show()["alerts"];
        // The question has closed by now, so an alert still counted here can only be the error.
        ASSERT_EQ(alerts.size(), c.errorAlert ? 1u : 0u);
        if (c.errorAlert) {
            EXPECT_EQ(alerts[0]["title"], "Error");
            EXPECT_EQ(alerts[0]["message"], "The file cannot be deleted with this app.");
            EXPECT_EQ(alerts[0]["buttons"], json({"OK"}));
            m.run("alert 0");
        }
        // The row goes only with a successful deletion. After an error it stays, even for the file
        // that had already vanished, until the folder is listed again.
        EXPECT_EQ(m.rowTexts(0), c.rowsOfA);
        // symlink_status looks at the entry itself. A plain exists() follows links and would call
        // a link with a missing target gone although it still stands there.
        EXPECT_EQ(!fs::exists(fs::symlink_status(m.host("/a.mp3"))), c.entryGone);
        EXPECT_TRUE(fs::exists(m.host(c.survivor)));
        EXPECT_EQ(m.top()->indexPathToDelete(), nullptr);
    }
}
