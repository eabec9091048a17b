// The file-type checks: the extension list, the video test of the containers that may hold
// video, and libmagic's content test with its failures and the system versions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "FileSearch.h"
#include "HostLibraries.h"
#include "LogCapture.h"
#include "NSLog.h"
#include "TestDevice.h"

namespace {


// Puts the host's libmagic where the content test loads it from. A failed ASSERT returns only from
// this helper, so the calling test still goes on.
void installMagic(const TestDevice& device) {
    std::string library = hostMagicLibraryPath();
    ASSERT_FALSE(library.empty()) << "the host has no libmagic";
    device.copyIn(library, FileSearch::kMagicLibraryPath);
}

// Files without extension of every kind the content test meets.
void addUntypedFiles(const TestDevice& device) {
    // Audio under names without an extension, so only the content can earn a yes.
    device.copyIn(TestDevice::fixture("tone.wav"), "/var/mobile/Media/tone");
    device.copyIn(TestDevice::fixture("id3-tags.mp3"), "/var/mobile/Media/song");
    std::string noise;
    // The same bytes come out at each run, so libmagic's answer cannot vary as it could with
    // random data. They run 13, 151, 38 and so on, within 0 to 250, and repeat every 251 bytes.
    for (int i = 0; i < 4096; ++i) noise += static_cast<char>((i * 7919 + 13) % 251);
    device.write("/var/mobile/Media/noise", noise);
    device.write("/var/mobile/Media/notes", "just some words\n");
    device.mkdirs("/var/mobile/Media/folder");
}

}  // namespace

TEST(FileSearch, EachSearchHasTheAudioExtensionsInOrder) {
    const std::vector<std::string> expected = {"mp3", "mp4", "m4v", "m4a", "m4b", "m4r", "wav", "aa",  "aac",
                                               "adts", "aif", "aiff", "aifc", "caf", "ac3", "snd", "au", "sd2"};
    auto first = std::make_shared<FileSearch>(), second = std::make_shared<FileSearch>();
    // The size is asserted first, so that the loop asks for no index past the end.
    ASSERT_EQ(first->extensions()->count(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(NSString::textOf(first->extensions()->objectAtIndex(i)), expected[i]);
    // Each search owns its array, so a change made through one cannot reach the other.
    EXPECT_NE(first->extensions().get(), second->extensions().get());
    EXPECT_TRUE(first->extensions()->containsObject(NSStr("m4a")));
    // The lookup minds the case: an extension in capitals has to be lowered before it is looked up
    // here.
    EXPECT_FALSE(first->extensions()->containsObject(NSStr("M4A")));
    // Defining the list a second time must leave 18 entries and not append to 36.
    first->defineExtensions();
    EXPECT_EQ(first->extensions()->count(), expected.size());
}

TEST(FileSearch, ExtraCheckLeavesOutMoviesInVideoContainers) {
    TestDevice device;
    struct Case {
        const char* fixture;   // nullptr: no file there
        const char* path;
        bool passes;
    };
    // One video file under several names shows that the extension picks who gets the video test;
    // audio-only.m4v shows that the content then decides. "mov" is not among the tested
    // containers, so its video passes.
    const Case cases[] = {
        {"video.m4v", "/var/mobile/Media/movie.m4v", false},
        {"video.m4v", "/var/mobile/Media/movie.mp4", false},
        {"video.m4v", "/var/mobile/Media/MOVIE.MP4", false},        // capitals: the video test as for "mp4"
        {"video.m4v", "/var/mobile/Media/movie.3gp", false},
        {"video.m4v", "/var/mobile/Media/movie.3G2", false},
        {"audio-only.m4v", "/var/mobile/Media/sound.m4v", true},
        {"itunes-two-artworks.m4a", "/var/mobile/Media/covers.mp4", true},   // cover pictures are no video
        {"video.m4v", "/var/mobile/Media/movie.m4a", true},         // "m4a": the list alone decides
        {"video.m4v", "/var/mobile/Media/movie.mov", true},
        {nullptr, "/var/mobile/Media/missing.mp4", true},           // unreadable: no video tracks
    };
    for (const Case& c : cases) {
        if (c.fixture) device.copyIn(TestDevice::fixture(c.fixture), c.path);
        EXPECT_EQ(FileSearch::extraCheck(c.path), c.passes) << c.path;
    }
    // A folder has no video tracks and passes like the missing file, so this check does not tell
    // folders from files.
    device.mkdirs("/var/mobile/Media/folder.mp4");
    EXPECT_TRUE(FileSearch::extraCheck("/var/mobile/Media/folder.mp4"));
    EXPECT_FALSE(FileSearch::isAVFileVideo("/var/mobile/Media/folder.mp4"));
    // This copy was made by the loop above. It does hold video, yet extraCheck passed it because
    // of its extension.
    EXPECT_TRUE(FileSearch::isAVFileVideo("/var/mobile/Media/movie.m4a"));
}

TEST(FileSearch, MagicFileCheckPassesWhatLibmagicCallsAudio) {
    TestDevice device("10.3.3");
    installMagic(device);
    addUntypedFiles(device);
    LogCapture log;
    struct Case {
        const char* path;
        bool passes;
    };
    for (const Case& c : {Case{"/var/mobile/Media/tone", true}, Case{"/var/mobile/Media/song", true},
                          Case{"/var/mobile/Media/noise", false}, Case{"/var/mobile/Media/notes", false},
                          Case{"/var/mobile/Media/folder", false}})
        EXPECT_EQ(FileSearch::magicFileCheck(c.path), c.passes) << c.path;
    // A plain no is not an error: noise, text and a folder leave the log empty.
    EXPECT_TRUE(log.lines().empty());
}

TEST(FileSearch, MagicFileCheckAnswersNoFromIOS11On) {
    // Library and files are the same as in the test on 10.3.3, so the version alone accounts for
    // the other answer.
    TestDevice device("11.0");
    installMagic(device);
    addUntypedFiles(device);
    LogCapture log;
    EXPECT_FALSE(FileSearch::magicFileCheck("/var/mobile/Media/tone"));
    EXPECT_FALSE(FileSearch::magicFileCheck("/var/mobile/Media/song"));
    // Nothing is opened: a missing library is not even noticed.
    std::remove(device.host(FileSearch::kMagicLibraryPath).c_str());
    EXPECT_FALSE(FileSearch::magicFileCheck("/var/mobile/Media/tone"));
    EXPECT_TRUE(log.lines().empty());
}

TEST(FileSearch, MagicFileCheckWithoutLibmagicLogsAndAnswersNo) {
    TestDevice device("10.3.3");
    addUntypedFiles(device);
    LogCapture log;
    EXPECT_FALSE(FileSearch::magicFileCheck("/var/mobile/Media/tone"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("libmagic is missing! (/usr/lib/libmagic.dylib)"), std::string::npos);
    // The other tests go on.
    device.copyIn(TestDevice::fixture("video.m4v"), "/var/mobile/Media/movie.mp4");
    EXPECT_FALSE(FileSearch::extraCheck("/var/mobile/Media/movie.mp4"));
}

TEST(FileSearch, MagicFileCheckLogsALibraryWithoutLibmagicsFunctions) {
    TestDevice device("10.3.3");
    addUntypedFiles(device);
    // Another shared object in libmagic's place: its symbols are missing.
    std::string zlib = hostZlibPath();
    ASSERT_FALSE(zlib.empty());
    // zlib is a real shared object, so it can be loaded and the failure comes only when the
    // functions are looked up.
    device.copyIn(zlib, FileSearch::kMagicLibraryPath);
    LogCapture log;
    EXPECT_FALSE(FileSearch::magicFileCheck("/var/mobile/Media/tone"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_GT(log.count("error: "), 0u) << log.lines()[0];
    EXPECT_GT(log.count("magic_"), 0u) << log.lines()[0];
    EXPECT_EQ(log.count(device.root()), 0u) << log.lines()[0];   // device paths only
}

TEST(FileSearch, MagicFileCheckLogsADatabaseThatCannotBeLoaded) {
    TestDevice device("10.3.3");
    installMagic(device);
    addUntypedFiles(device);
    LogCapture log;
    const char* saved = std::getenv("MAGIC");
    // The value is copied before setenv, which may make the pointer from getenv invalid.
    // Afterwards the pointer serves only to tell an unset variable from an empty one.
    std::string previous = saved ? saved : "";
    ::setenv("MAGIC", (device.root() + "/no-such-database.mgc").c_str(), 1);
    // The answer is kept and checked after the environment is restored. An assertion that left the
    // test in between would leave MAGIC pointing to a missing database for the tests after it.
    bool passed = FileSearch::magicFileCheck("/var/mobile/Media/tone");
    if (saved) ::setenv("MAGIC", previous.c_str(), 1);
    else ::unsetenv("MAGIC");
    EXPECT_FALSE(passed);
    ASSERT_FALSE(log.lines().empty());
    EXPECT_GT(log.count("error: "), 0u) << log.lines()[0];
    // Once the database is back, the same file passes.
    EXPECT_TRUE(FileSearch::magicFileCheck("/var/mobile/Media/tone"));
}
