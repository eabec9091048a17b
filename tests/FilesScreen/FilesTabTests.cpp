// The Files tab through the driver: the folder stack, "lastPath", refreshing on both kinds of
// systems, and names that are not UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppDelegate.h"
#include "DeviceApps.h"
#include "FilesTableViewController.h"
#include "NSUserDefaults.h"
#include "ShellHarness.h"
#include "UINavigationController.h"

namespace {
std::string lastPath() { return NSUserDefaults::standardUserDefaults()->stringForKey("lastPath"); }

// The last controller of the navigation stack is the screen on view. The cast gives null when that
// screen is no folder screen, and the tests use the result without a check.
std::shared_ptr<FilesTableViewController> topFolder(const ShellHarness& shell) {
    auto navigation = shell.delegate()->filesView()->navigationController();
    return std::dynamic_pointer_cast<FilesTableViewController>(navigation->viewControllers().back());
}

void audio(const ShellHarness& shell, const std::string& path) {
    shell.device().copyIn(TestDevice::fixture("id3-tags.mp3"), DeviceApps::stored(path));
}
}  // namespace

TEST(FilesTab, EveryListingStoresItsFolderAndGoingBackStoresNothing) {
    ShellHarness shell;
    audio(shell, "/var/mobile/Media/song.mp3");
    audio(shell, "/var/mobile/Documents/Inbox/Handed in.m4a");
    shell.launch();
    EXPECT_EQ(lastPath(), "/var/mobile");
    ASSERT_EQ(shell.run("open-url file:///var/mobile/Media/song.mp3"), "");
    ASSERT_EQ(shell.run("idle"), "");
    // Opening the URL pops nothing: the launch left "/", "var" and "mobile", and one screen for
    // each of "var", "mobile" and "Media" is pushed on top of them.
    EXPECT_EQ(shell.filesStack(), (std::vector<std::string>{"/", "var", "mobile", "var", "mobile", "Media"}));
    EXPECT_EQ(lastPath(), "/var/mobile/Media");
    EXPECT_EQ(shell.show()["header"], "/var/mobile/Media");
    ASSERT_EQ(shell.run("back"), "");
    ASSERT_EQ(shell.run("idle"), "");
    EXPECT_EQ(shell.show()["nav"]["title"], "mobile");
    // The "mobile" screen on view now was listed earlier and is not listed again, so the stored
    // folder is still the one left behind.
    EXPECT_EQ(lastPath(), "/var/mobile/Media");
    // A refresh lists the folder on view again, and stores it.
    ASSERT_EQ(shell.run("pull"), "");
    ASSERT_EQ(shell.run("idle"), "");
    EXPECT_EQ(lastPath(), "/var/mobile");
    EXPECT_EQ(topFolder(shell)->files(), (std::vector<std::string>{"Documents", "Library", "Media"}));
}

TEST(FilesTab, RefreshingListsTheFolderAgainOnEitherKindOfSystem) {
    struct Case {
        std::string version;
        bool emptyBeforeIdle;   // below iOS 7 the listing runs on the screen's queue
        bool translucentTabBar;
    };
    // One version from each side of iOS 7, where the listing changes from queued to immediate.
    for (const auto& c : std::vector<Case>{{"6.1.6", true, true}, {"10.3.3", false, false}}) {
        SCOPED_TRACE(c.version);
        ShellHarness shell(c.version);
        audio(shell, "/var/mobile/Media/a.mp3");
        shell.launch();
        ASSERT_EQ(shell.run("tab 1"), "");
        ASSERT_EQ(topFolder(shell)->files(), (std::vector<std::string>{"Library", "Media"}));
        audio(shell, "/var/mobile/Music/b.mp3");
        // A value no listing would store, so that finding "/var/mobile" at the end proves the
        // refresh itself wrote it.
        NSUserDefaults::standardUserDefaults()->setObject(NSStr("/elsewhere"), "lastPath");
        ASSERT_EQ(shell.run("pull"), "");
        // Only emptiness is compared here: the queued listing leaves the screen without names
        // until the queue has run.
        EXPECT_EQ(topFolder(shell)->files().empty(), c.emptyBeforeIdle);
        ASSERT_EQ(shell.run("idle"), "");
        EXPECT_EQ(topFolder(shell)->files(), (std::vector<std::string>{"Library", "Media", "Music"}));
        EXPECT_EQ(lastPath(), "/var/mobile");
        EXPECT_EQ(shell.show()["tabs"]["translucent"], c.translucentTabBar);
    }
}

TEST(FilesTab, ANameThatIsNotUTF8ShowsWithReplacementCharacters) {
    ShellHarness shell;
    // The slash ends the hex escape; a letter from a to f or a digit in its place would be read as
    // part of it.
    audio(shell, "/var/mobile/Media/Bad\xff/song.mp3");
    shell.launch();
    ASSERT_EQ(shell.run("open-url file:///var/mobile/Media/Bad%FF/song.mp3"), "");
    ASSERT_EQ(shell.run("idle"), "");
    // %FF is decoded to the single byte 0xff, and the path keeps that byte, since a changed one
    // would no longer find the folder.
    EXPECT_EQ(topFolder(shell)->path(), "/var/mobile/Media/Bad\xff");
    EXPECT_EQ(topFolder(shell)->files(), std::vector<std::string>{"song.mp3"});
    auto screen = shell.show();
    // These three bytes are U+FFFD in UTF-8, put in place of the one bad byte in shown text only.
    EXPECT_EQ(screen["nav"]["title"], "Bad\xef\xbf\xbd");
    EXPECT_EQ(screen["header"], "/var/mobile/Media/Bad\xef\xbf\xbd");
}
