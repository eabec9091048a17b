// The download queue stand-in: what it refuses, where songs and tones land, that a failure
// leaves nothing behind, and that each completion block is called once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <set>

#include "Clock.h"
#include "DownloadControls.h"
#include "MediaLibraryDatabase.h"
#include "NSFileManager.h"
#include "NSString.h"
#include "PropertyList.h"
#include "SSDownloadQueue.h"
#include "TestDevice.h"

namespace fs = std::filesystem;

namespace {
const char* kLibrary = "/private/var/mobile/Media/iTunes_Control/iTunes/MediaLibrary.sqlitedb";

std::shared_ptr<SSDownloadQueueClass> queueClass() { return cast<SSDownloadQueueClass>(NSClassFromString("SSDownloadQueue")); }

std::shared_ptr<SSDownloadQueue> makeQueue() {
    auto cls = queueClass();
    auto queue = cast<SSDownloadQueue>(cls->newInstance());
    queue->initWithDownloadKinds(cls->mediaDownloadKinds());
    return queue;
}

std::shared_ptr<SSDownload> makeDownload(const std::string& kind, const std::string& devicePath, const std::string& title = "T") {
    auto metadata = SSDownloadMetadata::metadataWithDictionary(nullptr);
    metadata->setKind(kind);
    metadata->setTitle(title);
    metadata->setArtistName("Artist");
    metadata->setPrimaryAssetURL(NSURL::fileURLWithPath(devicePath));
    auto download = cast<SSDownload>(NSClassFromString("SSDownload")->newInstance());
    download->initWithDownloadMetadata(metadata);
    return download;
}

// Waits (on the clock) for the download's completion; the error it gave, or "timeout".
struct Completion {
    std::atomic<int> calls{0};
    std::shared_ptr<NSError> error;
    void attach(const std::shared_ptr<SSDownload>& download) {
        download->setDownloadHandlerCompletionBlock(nullptr, [this](std::shared_ptr<NSError> e) {
            error = e;
            ++calls;
            Clock::shared().notify();
        });
    }
    bool wait() {
        return Clock::shared().waitUntil([this] { return calls.load() > 0; }, Clock::shared().now() + 30);
    }
};

long long rows(const TestDevice& device, const std::string& table) {
    auto library = MediaLibraryDatabase::open(device.host(kLibrary), false);
    return library ? library->queryInteger("SELECT count(*) FROM " + table, {}).value_or(-1) : -1;
}

std::vector<fs::path> filesUnder(const TestDevice& device, const std::string& devicePath) {
    std::vector<fs::path> found;
    std::error_code ignored;
    if (!fs::exists(device.host(devicePath))) return found;
    for (const auto& entry : fs::recursive_directory_iterator(device.host(devicePath), ignored))
        if (entry.is_regular_file()) found.push_back(entry.path());
    return found;
}

struct DownloadQueueTest : ::testing::Test {
    TestDevice device;
    void SetUp() override {
        device.mkdirs("/private/var/mobile/Media/iTunes_Control/iTunes");
        device.copyIn(TestDevice::fixture("id3-tags.mp3"), "/private/var/mobile/song.mp3");
        device.copyIn(TestDevice::fixture("itunes-tags.m4a"), "/private/var/mobile/tone.m4r");
    }
    void TearDown() override { DownloadControls::releaseHeld(); }
};
}  // namespace

TEST_F(DownloadQueueTest, RefusesWhatItCannotTake) {
    auto queue = makeQueue();
    device.mkdirs("/private/var/mobile/folder.mp3");
    struct Case {
        const char* what;
        std::shared_ptr<SSDownload> download;
    } cases[] = {
        {"nil", nullptr},
        {"kind unknown", makeDownload("video", "/var/mobile/song.mp3")},
        {"file missing", makeDownload("song", "/var/mobile/none.mp3")},
        {"a folder", makeDownload("song", "/var/mobile/folder.mp3")},
    };
    for (auto& c : cases) EXPECT_FALSE(queue->addDownload(c.download)) << c.what;

    // A queue made for some kinds only refuses the others.
    auto ringtones = cast<SSDownloadQueue>(queueClass()->newInstance());
    ringtones->initWithDownloadKinds(NSArray::make({NSString::make("ringtone")}));
    EXPECT_FALSE(ringtones->addDownload(makeDownload("song", "/var/mobile/song.mp3")));
    EXPECT_TRUE(filesUnder(device, "/private/var/mobile/Media/iTunes_Control/Music").empty());
}

TEST_F(DownloadQueueTest, SongGoesIntoTheMusicFolderWithItsRowsAndCompletesOnce) {
    auto queue = makeQueue();
    auto download = makeDownload("song", "/var/mobile/song.mp3", "My Song");
    ASSERT_TRUE(queue->addDownload(download));
    Completion done;
    done.attach(download);
    ASSERT_TRUE(done.wait());
    EXPECT_FALSE(done.error) << NSString::textOf(done.error);

    auto files = filesUnder(device, "/private/var/mobile/Media/iTunes_Control/Music");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".mp3");
    EXPECT_TRUE(files[0].parent_path().filename().string().rfind('F', 0) == 0);
    EXPECT_EQ(fs::file_size(files[0]), fs::file_size(TestDevice::fixture("id3-tags.mp3")));
    for (const char* table : {"item", "item_extra", "item_search", "item_stats"}) EXPECT_EQ(rows(device, table), 1) << table;

    auto library = MediaLibraryDatabase::open(device.host(kLibrary), false);
    ASSERT_TRUE(library);
    EXPECT_EQ(library->queryInteger("SELECT count(*) FROM item_extra WHERE title = 'My Song' AND location = ? AND file_size = ?",
                                    {files[0].filename().string(), int64_t(fs::file_size(files[0]))}),
              1);
    EXPECT_EQ(library->queryInteger("SELECT count(*) FROM item WHERE location_kind_id <> 0 AND base_location_id <> 0", {}), 1);

    // A block set after the end is called at once, and the first is not called again.
    Completion late;
    late.attach(download);
    ASSERT_TRUE(late.wait());
    EXPECT_EQ(done.calls.load(), 1);
    EXPECT_EQ(late.calls.load(), 1);
}

TEST_F(DownloadQueueTest, TonesGoIntoTheRingtoneStoreWithAnEntryEach) {
    auto queue = makeQueue();
    for (const char* kind : {"ringtone", "tone"}) {
        auto download = makeDownload(kind, "/var/mobile/tone.m4r", std::string("Title ") + kind);
        Completion done;
        done.attach(download);
        ASSERT_TRUE(queue->addDownload(download));
        ASSERT_TRUE(done.wait());
        EXPECT_FALSE(done.error) << NSString::textOf(done.error);
    }
    auto files = filesUnder(device, "/private/var/mobile/Media/iTunes_Control/Ringtones");
    ASSERT_EQ(files.size(), 2u);
    auto store = cast<NSDictionary>(PropertyList::readFile("/var/mobile/Media/iTunes_Control/iTunes/Ringtones.plist"));
    ASSERT_TRUE(store);
    auto tones = cast<NSDictionary>(store->objectForKey("Ringtones"));
    ASSERT_TRUE(tones);
    ASSERT_EQ(tones->count(), 2u);
    std::set<std::string> kinds;
    for (const auto& file : files) {
        EXPECT_EQ(file.extension(), ".m4r");
        auto entry = cast<NSDictionary>(tones->objectForKey(file.filename().string()));
        ASSERT_TRUE(entry) << file;
        kinds.insert(entry->stringForKey("Kind"));
        EXPECT_EQ(entry->stringForKey("Name"), "Title " + entry->stringForKey("Kind"));
        auto length = cast<NSNumber>(entry->objectForKey("Total Time"));
        ASSERT_TRUE(length);
        EXPECT_GT(length->longLongValue(), 0);
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"ringtone", "tone"}));
    EXPECT_EQ(rows(device, "item"), -1);   // no library was needed
}

TEST_F(DownloadQueueTest, AFailureLeavesNeitherFileNorRowsAndReportsAnError) {
    struct Case {
        const char* what;
        bool byMode;   // root writes through any mode
        std::function<void(const TestDevice&)> breakDevice;
        const char* kind;
        const char* folder;
    } cases[] = {
        {"corrupt library", false,
         [](const TestDevice& d) { d.write(kLibrary, std::string(4096, 'x')); }, "song",
         "/private/var/mobile/Media/iTunes_Control/Music"},
        {"read-only library", true,
         [](const TestDevice& d) {
             std::string error;
             MediaLibraryDatabase::openOrCreate(d.host(kLibrary), error);
             ::chmod(d.host(kLibrary).c_str(), 0444);
         },
         "podcast", "/private/var/mobile/Media/iTunes_Control/Music"},
        {"unwritable media folder", true,
         [](const TestDevice& d) {
             d.mkdirs("/private/var/mobile/Media/iTunes_Control/Ringtones");
             ::chmod(d.host("/private/var/mobile/Media/iTunes_Control/Ringtones").c_str(), 0555);
         },
         "ringtone", "/private/var/mobile/Media/iTunes_Control/Ringtones"},
        {"media folder taken by a file", false,
         [](const TestDevice& d) { d.write("/private/var/mobile/Media/iTunes_Control/Music", "x"); }, "book",
         "/private/var/mobile/Media/iTunes_Control/Music"},
        {"unreadable ringtone store", false,
         [](const TestDevice& d) { d.write("/private/var/mobile/Media/iTunes_Control/iTunes/Ringtones.plist", "garbage"); },
         "tone", "/private/var/mobile/Media/iTunes_Control/Ringtones"},
    };
    for (auto& c : cases) {
        if (c.byMode && ::geteuid() == 0) continue;
        TestDevice fresh;
        fresh.mkdirs("/private/var/mobile/Media/iTunes_Control/iTunes");
        fresh.copyIn(TestDevice::fixture("itunes-tags.m4a"), "/private/var/mobile/a.m4a");
        c.breakDevice(fresh);
        auto download = makeDownload(c.kind, "/var/mobile/a.m4a");
        Completion done;
        done.attach(download);
        ASSERT_TRUE(makeQueue()->addDownload(download)) << c.what;
        ASSERT_TRUE(done.wait()) << c.what;
        EXPECT_TRUE(done.error) << c.what;
        EXPECT_TRUE(filesUnder(fresh, c.folder).empty()) << c.what;
        ::chmod(fresh.host("/private/var/mobile/Media/iTunes_Control/Ringtones").c_str(), 0755);
    }
}

TEST_F(DownloadQueueTest, ThumbnailLoadHandsTheImageOrNilAndArtworkFollows) {
    device.write("/private/var/mobile/art.jpg", "JPEGDATA");
    auto withArt = makeDownload("song", "/var/mobile/song.mp3");
    withArt->metadata()->setFullSizeImageURL(NSURL::fileURLWithPath("/var/mobile/art.jpg"));
    auto without = makeDownload("song", "/var/mobile/song.mp3");
    without->metadata()->setThumbnailImageURL(NSURL::fileURLWithPath("/var/mobile/missing.jpg"));

    for (auto& [download, expected] : std::vector<std::pair<std::shared_ptr<SSDownload>, size_t>>{{withArt, 8}, {without, 0}}) {
        std::atomic<int> calls{0};
        std::shared_ptr<NSData> data;
        download->loadThumbnailImageDataWithCompletionBlock([&](std::shared_ptr<NSData> d) {
            data = d;
            ++calls;
            Clock::shared().notify();
        });
        ASSERT_TRUE(Clock::shared().waitUntil([&] { return calls.load() > 0; }, Clock::shared().now() + 30));
        EXPECT_EQ(calls.load(), 1);
        EXPECT_EQ(data ? data->length() : 0, expected);
        queueClass()->loadArtworkForDownload(download);
        EXPECT_EQ(download->artworkData() ? download->artworkData()->length() : 0, expected);
    }
}

TEST_F(DownloadQueueTest, AHeldDownloadNeverCompletesUntilReleased) {
    DownloadControls::setHoldDownloads(true);
    auto download = makeDownload("song", "/var/mobile/song.mp3");
    Completion done;
    done.attach(download);
    ASSERT_TRUE(makeQueue()->addDownload(download));
    EXPECT_EQ(DownloadControls::heldCount(), 1u);
    // Nothing is in hand: the wait runs out on the clock.
    EXPECT_FALSE(Clock::shared().waitUntil([&] { return done.calls.load() > 0; }, Clock::shared().now() + 1000));
    DownloadControls::releaseHeld();
    ASSERT_TRUE(done.wait());
    EXPECT_FALSE(done.error);
    EXPECT_EQ(rows(device, "item"), 1);
}
