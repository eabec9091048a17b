// What a folder screen lists (folders with content, playable regular files, links to folders),
// its letter sections and rows, the paths of its rows, and "lastPath".
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "DeviceApps.h"
#include "FileSearch.h"
#include "FilesTableViewController.h"
#include "HostLibraries.h"
#include "NSRunLoop.h"
#include "NSString.h"
#include "NSURL.h"
#include "NSUserDefaults.h"
#include "SystemMain.h"
#include "TestDevice.h"
#include "UIKit.h"

namespace {

// Takes the overrides of file permissions out of the calling thread's effective capabilities
// while it lives, so that a folder of mode 000 cannot be read even by root.
class WithoutReadOverride {
public:
    WithoutReadOverride() {
        ::syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &header_, reduced);
    }
    ~WithoutReadOverride() { ::syscall(SYS_capset, &header_, saved_); }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
};

class Folders {
public:
    explicit Folders(const std::string& version = "10.3.3", bool libmagic = true) : device_(version) {
        SystemMain::load();
        device_.mkdirs("/usr/lib");
        if (libmagic) device_.copyIn(hostMagicLibraryPath(), FileSearch::kMagicLibraryPath);
    }
    const TestDevice& device() const { return device_; }

    // Device paths under /var are written through /private/var, as on the device.
    void audio(const std::string& path, const char* fixture = "id3-tags.mp3") const {
        device_.copyIn(TestDevice::fixture(fixture), DeviceApps::stored(path));
    }
    void text(const std::string& path) const { device_.write(DeviceApps::stored(path), "not audio\n"); }
    void folder(const std::string& path) const { device_.mkdirs(DeviceApps::stored(path)); }
    void link(const std::string& path, const std::string& target) const { device_.link(DeviceApps::stored(path), target); }
    std::string host(const std::string& path) const { return device_.host(DeviceApps::stored(path)); }

    // A screen of that folder, its listing done.
    static std::shared_ptr<FilesTableViewController> list(const std::string& path) {
        auto screen = std::make_shared<FilesTableViewController>();
        screen->initWithPath(path);
        NSRunLoop::main()->runUntilIdle();
        return screen;
    }

private:
    TestDevice device_;
};

std::set<std::string> namesOf(const std::shared_ptr<FilesTableViewController>& screen) {
    return {screen->files().begin(), screen->files().end()};
}

// Every section as its title and the names of its rows, as the rows are looked up.
std::vector<std::pair<std::string, std::vector<std::string>>> rowsOf(const std::shared_ptr<FilesTableViewController>& screen) {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (size_t s = 0; s < screen->sectionsSorted().size(); ++s) {
        const std::string& key = screen->sectionsSorted()[s];
        std::vector<std::string> names;
        for (long r = 0; r < screen->sections().at(key); ++r) {
            auto name = screen->nameAtIndexPath(NSIndexPath::indexPathForRowInSection(r, static_cast<long>(s)));
            names.push_back(name ? *name : "(nil)");
        }
        out.emplace_back(key, names);
    }
    return out;
}

// The URL of the row that shows the name (nil when no row does).
std::shared_ptr<NSURL> urlOfRowNamed(const std::shared_ptr<FilesTableViewController>& screen, const std::string& name) {
    for (size_t s = 0; s < screen->sectionsSorted().size(); ++s)
        for (long r = 0; r < screen->sections().at(screen->sectionsSorted()[s]); ++r) {
            auto at = NSIndexPath::indexPathForRowInSection(r, static_cast<long>(s));
            if (screen->nameAtIndexPath(at) == name) return screen->getURLFromIndexPath(at);
        }
    return nullptr;
}

std::string lastPath() { return NSUserDefaults::standardUserDefaults()->stringForKey("lastPath"); }

}  // namespace

TEST(FolderListing, KeepsFoldersWithContentPlayableFilesAndLinksToFolders) {
    Folders f;
    const std::string mix = "/var/mobile/Media/Mix";
    struct Entry {
        std::string name;
        bool listed;
    };
    const std::vector<Entry> entries = {
        {"song.MP3", true},          // the extension test ignores case
        {"voice.mp4", true},         // an MP4 holding audio only
        {"clip.mp4", false},         // an MP4 with a video track
        {"Fake.app", true},          // a plain file named like an app bundle is a file
        {"tone", true},              // no extension: libmagic names it audio
        {"notes.txt", false},
        {".hidden.mp3", true},       // dot names are listed like the others
        {"OnlyOthers", false},       // a folder holding only files of other types
        {"Empty", false},
        {"OnlyEmptyFolder", true},   // a subfolder counts as content without being looked into
        {"OnlyUntyped", true},       // a file libmagic names audio counts as content
        {"ToFolder", true},          // absolute link to a folder with content
        {"UpAndOver", true},         // relative link, read from the link's own folder
        {"ToFile", false},           // link to a file
        {"Dangling", false},         // link to nothing
        {"pipe.mp3", false},         // a named pipe is never a file to play
    };
    f.audio(mix + "/song.MP3");
    f.audio(mix + "/voice.mp4", "audio-only.m4v");
    f.audio(mix + "/clip.mp4", "video.m4v");
    f.text(mix + "/Fake.app");
    f.audio(mix + "/tone", "tone.wav");
    f.text(mix + "/notes.txt");
    f.audio(mix + "/.hidden.mp3");
    f.text(mix + "/OnlyOthers/a.txt");
    f.text(mix + "/OnlyOthers/b.jpg");
    f.folder(mix + "/Empty");
    f.folder(mix + "/OnlyEmptyFolder/Nothing");
    f.audio(mix + "/OnlyUntyped/ringing", "tone.wav");
    f.audio("/var/mobile/Media/Music/a.mp3");
    f.link(mix + "/ToFolder", "/var/mobile/Media/Music");
    f.link(mix + "/UpAndOver", "../Music");
    f.link(mix + "/ToFile", "song.MP3");
    f.link(mix + "/Dangling", "/var/mobile/Media/Gone");
    ASSERT_EQ(::mkfifo(f.host(mix + "/pipe.mp3").c_str(), 0644), 0);

    auto screen = Folders::list(mix);
    std::set<std::string> expected;
    for (const auto& e : entries)
        if (e.listed) expected.insert(e.name);
    EXPECT_EQ(namesOf(screen), expected);
    EXPECT_EQ(screen->files().size(), expected.size());
    EXPECT_EQ(screen->title(), "Mix");
}

TEST(FolderListing, FilesWithoutAKnownExtensionNeedLibmagicBeforeIOS11) {
    struct Case {
        std::string version;
        bool libmagic;
        bool untypedListed;
    };
    const std::vector<Case> cases = {
        {"10.3.3", true, true},
        {"10.3.3", false, false},
        {"11.0", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version + (c.libmagic ? " with libmagic" : " without libmagic"));
        Folders f(c.version, c.libmagic);
        f.audio("/var/mobile/Media/tone", "tone.wav");
        f.audio("/var/mobile/Media/Untyped/ringing", "tone.wav");
        f.audio("/var/mobile/Media/song.mp3");
        auto screen = Folders::list("/var/mobile/Media");
        std::set<std::string> expected = {"song.mp3"};
        if (c.untypedListed) expected = {"song.mp3", "tone", "Untyped"};
        EXPECT_EQ(namesOf(screen), expected);
    }
}

TEST(FolderListing, SectionsByFirstLetterWithEveryNameOnce) {
    Folders f;
    const std::string dir = "/var/mobile/Media/Letters";
    for (const char* name : {"#1 Hit.mp3", "(Live) Jam.mp3", "01 Intro.mp3", "a.mp3", "B.mp3", "beta.m4a", "Apple.mp3"})
        f.audio(dir + "/" + name);
    f.folder(dir + "/bin/x");
    auto screen = Folders::list(dir);
    using Rows = std::vector<std::pair<std::string, std::vector<std::string>>>;
    EXPECT_EQ(rowsOf(screen), (Rows{{"#", {"#1 Hit.mp3", "01 Intro.mp3"}},
                                    {"(", {"(Live) Jam.mp3"}},
                                    {"A", {"a.mp3", "Apple.mp3"}},
                                    {"B", {"B.mp3", "beta.m4a", "bin"}}}));
    // Past the end of a section or of the sections: no entry, and no URL.
    for (auto [row, section] : std::vector<std::pair<long, long>>{{2, 0}, {1, 1}, {0, 4}, {0, 99}}) {
        auto at = NSIndexPath::indexPathForRowInSection(row, section);
        EXPECT_FALSE(screen->nameAtIndexPath(at)) << row << " " << section;
        EXPECT_EQ(screen->getURLFromIndexPath(at), nullptr);
        EXPECT_FALSE(screen->cellAtIndexPathCanHaveCheckmark(at));
    }
    EXPECT_FALSE(screen->nameAtIndexPath(nullptr));
    // The base screen's row lookup answers the name as a text.
    EXPECT_EQ(NSString::textOf(screen->getItemAtPosition(NSIndexPath::indexPathForRowInSection(1, 0))), "01 Intro.mp3");
    EXPECT_EQ(screen->getItemAtPosition(NSIndexPath::indexPathForRowInSection(2, 0)), nullptr);
}

TEST(FolderListing, RowsAndTitlesCarryPlainDevicePaths) {
    Folders f;
    f.audio("/var/mobile/Media/song.mp3");
    struct Case {
        std::string given;
        std::string path;
        std::string title;
        std::string row;
        std::string rowURL;
    };
    const std::vector<Case> cases = {
        {"/", "/", "/", "var", "file://localhost/var"},
        {"/var/mobile/", "/var/mobile", "mobile", "Media", "file://localhost/var/mobile/Media"},
        {"//var//mobile//Media", "/var/mobile/Media", "Media", "song.mp3", "file://localhost/var/mobile/Media/song.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        auto screen = Folders::list(c.given);
        EXPECT_EQ(screen->path(), c.path);
        EXPECT_EQ(screen->getHeaderText(), c.path);
        EXPECT_EQ(screen->title(), c.title);
        EXPECT_EQ(lastPath(), c.path);
        auto url = urlOfRowNamed(screen, c.row);
        ASSERT_NE(url, nullptr);
        EXPECT_EQ(url->absoluteString(), c.rowURL);
    }
}

TEST(FolderListing, ALinksRowKeepsTheLinksOwnPath) {
    Folders f;
    f.audio("/var/mobile/Media/Music/a.mp3");
    f.link("/var/mobile/Media/Mix/Up", "../Music");
    auto screen = Folders::list("/var/mobile/Media/Mix");
    ASSERT_EQ(screen->files(), std::vector<std::string>{"Up"});
    auto at = NSIndexPath::indexPathForRowInSection(0, 0);
    EXPECT_EQ(screen->getURLFromIndexPath(at)->path(), "/var/mobile/Media/Mix/Up");
    EXPECT_FALSE(screen->cellAtIndexPathCanHaveCheckmark(at));   // a folder
    // The screen of the link lists the folder it names.
    EXPECT_EQ(Folders::list("/var/mobile/Media/Mix/Up")->files(), std::vector<std::string>{"a.mp3"});
}

TEST(FolderListing, AFolderThatCannotBeReadIsEmptyAndStillStored) {
    Folders f;
    f.audio("/var/mobile/Media/Locked/a.mp3");
    f.audio("/var/mobile/Media/Open/b.mp3");
    ASSERT_EQ(::chmod(f.host("/var/mobile/Media/Locked").c_str(), 0), 0);
    struct Case {
        std::string name;
        std::string path;
        std::set<std::string> files;
    };
    const std::vector<Case> cases = {
        {"inside another folder it is not shown", "/var/mobile/Media", {"Open"}},
        {"as the folder itself it is an empty screen", "/var/mobile/Media/Locked", {}},
        {"a missing folder too", "/var/mobile/Media/Nowhere", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<FilesTableViewController> screen;
        {
            WithoutReadOverride unprivileged;
            screen = Folders::list(c.path);
        }
        EXPECT_EQ(namesOf(screen), c.files);
        EXPECT_EQ(screen->sections().empty(), c.files.empty());
        EXPECT_EQ(lastPath(), c.path);
    }
    ::chmod(f.host("/var/mobile/Media/Locked").c_str(), 0755);
}

TEST(FolderListing, RemovingANameCountsItsSectionDown) {
    Folders f;
    f.audio("/var/mobile/Media/a.mp3");
    f.audio("/var/mobile/Media/b.mp3");
    auto screen = Folders::list("/var/mobile/Media");
    screen->removeFromSectionsArray(std::string("a.mp3"));
    screen->removeFromSectionsArray(std::string("a.mp3"));   // never below 0
    screen->removeFromSectionsArray(std::string("zebra.mp3"));
    screen->removeFromSectionsArray(std::string(""));
    screen->removeFromSectionsArray(std::nullopt);
    EXPECT_EQ(screen->sections(), (std::map<std::string, long>{{"A", 0}, {"B", 1}, {"Z", 0}}));
}
