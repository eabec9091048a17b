// The import run over the queue: every item prepared and handed to one importer, its row gone
// only when that importer took it, the completion alert with the counts.
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "ImportRunFixture.h"
#include "JODebox.h"
#include "NSUserDefaults.h"

namespace {
struct ImportRun : ImportRunFixture {
    pid_t foreignListener = -1;

    // JOCastle.dylib on the device, its file or folder then opened to others or given to
    // another owner: the loader refuses it.
    void castleRefused(mode_t fileMode, mode_t folderMode, uid_t owner) {
        std::string file = device.host(JODebox::kLibraryPath);
        if (!std::filesystem::exists(file)) device.installLibrary("JOCastle.dylib", JODebox::kLibraryPath);
        ::chmod(file.c_str(), fileMode);
        ::chmod(std::filesystem::path(file).parent_path().c_str(), folderMode);
        if (owner != uid_t(-1)) {
            ASSERT_EQ(::chown(file.c_str(), owner, gid_t(-1)), 0);
        }
        ASSERT_FALSE(JOCastleLoader::loadIfPresent());
    }
    void castleRestored() {
        std::string file = device.host(JODebox::kLibraryPath);
        if (!std::filesystem::exists(file)) return;
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(file.c_str(), 0, gid_t(-1)), 0);
        }
        ::chmod(file.c_str(), 0644);
        ::chmod(std::filesystem::path(file).parent_path().c_str(), 0755);
    }

    // Another user binds JODebox's centre and reads whatever comes.
    void startForeignListener() {
        ::chmod(device.root().c_str(), 0755);
        std::string folder = device.host("/private/var/run/messaging");
        std::filesystem::create_directories(folder);
        ::chmod(folder.c_str(), 0777);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string path = folder + "/" + JODebox::kCenterName;
        ASSERT_LT(path.size(), sizeof(address.sun_path));
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        foreignListener = ::fork();
        if (foreignListener == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
            int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            char byte = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 4) == 0;
            [[maybe_unused]] auto w = ::write(ready[1], &byte, 1);
            for (;;) {
                int client = byte ? ::accept(fd, nullptr, nullptr) : -1;
                if (client < 0) ::_exit(3);
                char buffer[256];
                while (::read(client, buffer, sizeof buffer) > 0) {
                }
                ::close(client);
            }
        }
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        ASSERT_EQ(byte, 1);
    }
    void stopForeignListener() {
        if (foreignListener <= 0) return;
        ::kill(foreignListener, SIGKILL);
        ::waitpid(foreignListener, nullptr, 0);
        foreignListener = -1;
        ::unlink(device.host(std::string("/private/var/run/messaging/") + JODebox::kCenterName).c_str());
    }
    void TearDown() override {
        stopForeignListener();
        ImportRunFixture::TearDown();
    }
};

// Leaves no prepared file for the item of that title: the run finds none.
std::function<bool(const std::shared_ptr<QueuedAudioFile>&, const std::shared_ptr<SSDownloadMetadata>&)> noFileFor(
    std::set<std::string> titles) {
    return [titles](const std::shared_ptr<QueuedAudioFile>& item, const std::shared_ptr<SSDownloadMetadata>& metadata) {
        std::string title = item->id3tag()->title().value_or("");
        if (!titles.count(title)) return false;
        metadata->setTitle(title);
        return true;
    };
}
}  // namespace

TEST_F(ImportRun, SongsAndTonesGoToTheDownloadQueueAndLeaveTheQueue) {
    addQueued({{"one.mp3", "id3-tags.mp3", 0}, {"two.mp3", "id3-tags.mp3", 0}, {"ring.wav", "tone.wav", 1},
               {"alert.wav", "tone.wav", 2}});
    EXPECT_EQ(badge(), "4");
    auto alert = runImport();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Queue processing complete");
    EXPECT_EQ(alert->message(),
              "2 audio files were processed for the iPod library, 2 audio files were processed for Ringtones/Alert Tones.");
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"OK", "Open Settings", "Open Music app"}));
    EXPECT_TRUE(stored().empty());
    idle();
    EXPECT_EQ(badge(), std::nullopt);
    EXPECT_EQ(libraryRows("SELECT count(*) FROM item_extra WHERE location <> '' AND file_size > 0"), 2);
    auto entries = imports();
    ASSERT_EQ(entries.size(), 4u);
    for (const auto& entry : entries) {
        EXPECT_EQ(entry["route"], "download-queue");
        EXPECT_EQ(entry["answer"], "imported");
    }
    EXPECT_FALSE(UIApplication::sharedApplication()->isIdleTimerDisabled());
    EXPECT_FALSE(queue->overlay() && queue->overlay()->superview());
    alert->dismissWithClickedButtonIndex(2);
    ASSERT_EQ(LaunchRecord::launches().size(), 1u);
    EXPECT_EQ(LaunchRecord::launches()[0].bundleIdentifier, "com.apple.Music");
}

TEST_F(ImportRun, ProgressShowsPositionAndTitleAndThePauseFollowsTheFirstItemOnly) {
    addQueued({{"a.mp3", "id3-tags.mp3", 0}, {"b.mp3", "id3-tags.mp3", 0}, {"c.mp3", "id3-tags.mp3", 0},
               {"d.mp3", "id3-tags.mp3", 0}, {"e.mp3", "id3-tags.mp3", 0}});
    queue->prepare = noFileFor({"a.mp3 title", "b.mp3 title", "c.mp3 title", "d.mp3 title", "e.mp3 title"});
    double start = Clock::shared().now();
    auto alert = runImport();
    ASSERT_TRUE(alert);
    // Nothing was handed over: the only time spent is the pause after the first item.
    EXPECT_NEAR(Clock::shared().now() - start, 2.0, 1.0);
    EXPECT_EQ(alert->message(), "\nProblem/s occurred with 5 file/s (left in queue).");
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"OK"}));
    ASSERT_GE(queue->texts.size(), 6u);
    EXPECT_EQ(queue->texts[0], "Processing queue items");
    EXPECT_NE(std::find(queue->texts.begin(), queue->texts.end(), "Processing queue items\n3 of 5\nc.mp3 title"), queue->texts.end());
    EXPECT_EQ(stored().size(), 5u);
    EXPECT_EQ(log.count("Error: converted file not found!"), 5u);
}

TEST_F(ImportRun, AnEmptyQueueEndsWithAnEmptyMessageAndOnlyOK) {
    auto alert = runImport();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "");
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"OK"}));
}

TEST_F(ImportRun, EachFailureKeepsItsRowAndIsOneProblem) {
    struct Case {
        const char* what;
        const char* version;
        bool useGremlin;
        std::function<void(ImportRun&)> arrange;
        const char* logged;
    } cases[] = {
        {"a corrupt library", "10.3.3", false,
         [](ImportRun& t) { t.device.write(kLibrary, std::string(8192, 'x')); },
         "Import of bad.mp3 failed: music library:"},
        {"no prepared file", "10.3.3", false, [](ImportRun& t) { t.queue->prepare = noFileFor({"bad.mp3 title"}); },
         "Error: converted file not found!"},
        {"an exception while preparing", "10.3.3", false,
         [](ImportRun& t) {
             t.queue->prepare = [](const std::shared_ptr<QueuedAudioFile>& item, const std::shared_ptr<SSDownloadMetadata>&) {
                 if (item->id3tag()->title() == "bad.mp3 title") throw NSException(NSInternalInconsistencyException, "broken");
                 return false;
             };
         },
         "Caught exception broken"},
        {"a download held forever", "10.3.3", false,
         [](ImportRun& t) {
             t.queue->prepare = [](const std::shared_ptr<QueuedAudioFile>& item, const std::shared_ptr<SSDownloadMetadata>&) {
                 DownloadControls::setHoldDownloads(item->id3tag()->title() == "bad.mp3 title");
                 return false;
             };
         },
         "Import of bad.mp3 failed: the download did not end in time"},
        {"an unwritable media folder", "10.3.3", false,
         [](ImportRun& t) {
             t.queue->prepare = [&t](const std::shared_ptr<QueuedAudioFile>& item, const std::shared_ptr<SSDownloadMetadata>&) {
                 bool bad = item->id3tag()->title() == "bad.mp3 title";
                 std::string music = t.device.host("/private/var/mobile/Media/iTunes_Control/Music");
                 std::filesystem::remove_all(music);
                 if (bad) t.device.write("/private/var/mobile/Media/iTunes_Control/Music", "not a folder");
                 return false;
             };
         },
         "Import of bad.mp3 failed: cannot make"},
        {"Gremlin failing", "7.1.2", true, [](ImportRun&) { Gremlin::start(); Gremlin::setAnswer(Gremlin::Answer::Failure); },
         "Gremlin failedd"},
        {"Gremlin not started", "7.1.2", true, [](ImportRun&) {}, "Gremlin is not running"},
        {"JOCastle missing", "8.4", true, [](ImportRun&) {}, "JOCastle is not installed"},
        {"no listener", "9.3.3", true, [](ImportRun&) {}, "no reply from JODebox"},
        {"a silent listener", "9.3.3", true, [](ImportRun&) { JODeboxListener::start(JODeboxListener::Behaviour::Silent); },
         "no reply from JODebox"},
        {"JOCastle refused: writable by others", "8.4", true, [](ImportRun& t) { t.castleRefused(0666, 0755, uid_t(-1)); },
         "JOCastle is not installed"},
        {"JOCastle refused: its folder writable by others", "8.4", true,
         [](ImportRun& t) { t.castleRefused(0644, 0777, uid_t(-1)); }, "JOCastle is not installed"},
        {"JOCastle refused: another owner", "8.4", true,
         [](ImportRun& t) {
             if (::geteuid() == 0) t.castleRefused(0644, 0755, 65534);
             else t.castleRefused(0666, 0755, uid_t(-1));   // no other owner can be given: refused by mode
         },
         "JOCastle is not installed"},
        {"a listener of another user", "9.3.3", true,
         [](ImportRun& t) {
             if (::geteuid() == 0) t.startForeignListener();   // else: no listener, no reply all the same
         },
         ::geteuid() == 0 ? "refused a server running as uid 65534" : "no reply from JODebox"},
        {"a wrong key", "9.3.3", true,
         [](ImportRun& t) {
             ASSERT_TRUE(JODeboxListener::start());
             t.queue->beforeMessage = [](const std::shared_ptr<NSDictionary>& import) {
                 import->setObject(NSString::make(std::string(63, 'W')), "key");
             };
         },
         "JODebox refused it"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Device::shared().setSystemVersion(c.version);
        NSUserDefaults::standardUserDefaults()->setBool(c.useGremlin, "useGremlin");
        queue->prepare = nullptr;
        c.arrange(*this);
        addQueued({{"bad.mp3", "id3-tags.mp3", 0}});
        size_t before = log.count(c.logged);
        auto alert = runImport();
        ASSERT_TRUE(alert);
        EXPECT_EQ(log.count(c.logged), before + 1);
        EXPECT_EQ(alert->message(), "\nProblem/s occurred with 1 file/s (left in queue).");
        EXPECT_EQ(stored(), (std::set<std::string>{"bad.mp3#0"}));
        alert->dismissWithClickedButtonIndex(0);
        // The next case starts from an empty queue and a sound device.
        stopForeignListener();
        castleRestored();
        for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((device.host(kLibrary) + suffix).c_str());
        queue->beforeMessage = nullptr;
        DownloadControls::releaseHeld();
        JODeboxListener::stop();
        Gremlin::stop();
        queue->prepare = nullptr;
        NSUserDefaults::standardUserDefaults()->setBool(false, "useGremlin");
        Device::shared().setSystemVersion("10.3.3");
        queue->queueProcessing()->sync([&] {
            auto context = queue->coreDataHelperBackground()->managedObjectContext();
            for (const auto& o : queue->coreDataHelperBackground()->fetchedResultsController()->fetchedObjects()) context->deleteObject(o);
            saveOnQueue();
        });
        idle();
    }
}

TEST_F(ImportRun, OutsideImportersByVersionAndAudiobooksStayWithTheDownloadQueue) {
    installCastle();
    ASSERT_TRUE(JODeboxListener::start());
    Gremlin::start();
    NSUserDefaults::standardUserDefaults()->setBool(true, "useGremlin");
    struct Case {
        const char* version;
        const char* route;
        const char* outsidePhrase;
    } cases[] = {{"7.1.2", "gremlin", "with Gremlin"}, {"8.0", "jocastle", "with JODebox"}, {"8.9", "jocastle", "with JODebox"},
                 {"9.3.3", "jodebox", "with JODebox"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.version);
        Device::shared().setSystemVersion(c.version);
        ImportRecord::clear();
        addQueued({{"song.mp3", "id3-tags.mp3", 0}, {"book.mp3", "id3-tags.mp3", 4}});
        auto alert = runImport();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), std::string("1 audio file was processed for the iPod library, 1 audio file was processed for "
                                                "the audiobook library (1 ") + c.outsidePhrase + ").");
        auto entries = imports();
        std::set<std::string> routes;
        for (const auto& e : entries) routes.insert(e["route"].get<std::string>() + ":" + e["kind"].get<std::string>());
        EXPECT_TRUE(routes.count(std::string("download-queue:book")));
        EXPECT_EQ(routes.size(), 2u);
        EXPECT_TRUE(stored().empty());
        alert->dismissWithClickedButtonIndex(0);
    }
}

TEST_F(ImportRun, OnSixTheEmptyDuplicatesGoAfterADownloadQueueImport) {
    struct Case {
        const char* version;
        bool useGremlin;
        int type;
        bool cleans;
    } cases[] = {{"6.1.6", false, 0, true}, {"6.0", false, 4, true}, {"7.0", false, 0, false},
                 {"6.1.6", false, 1, false}, {"6.1.6", true, 0, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " type " + std::to_string(c.type));
        Device::shared().setSystemVersion(c.version);
        NSUserDefaults::standardUserDefaults()->setBool(c.useGremlin, "useGremlin");
        if (c.useGremlin) Gremlin::start();
        std::string error;
        {
            auto library = MediaLibraryDatabase::openOrCreate(device.host(kLibrary), error);
            ASSERT_TRUE(library) << error;
            ASSERT_TRUE(library->execute("INSERT INTO item (location_kind_id, base_location_id) VALUES (0, 0);"
                                         "INSERT INTO item_extra (item_pid, file_size, location, date_purchased) "
                                         "VALUES (last_insert_rowid(), 0, '', 0);",
                                         error))
                << error;
        }
        addQueued({{"x.mp3", c.type == 1 ? "tone.wav" : "id3-tags.mp3", c.type}});
        queue->texts.clear();
        auto alert = runImport();
        ASSERT_TRUE(alert);
        bool shown = std::find(queue->texts.begin(), queue->texts.end(), "Removing empty duplicate audio files from iPod library") !=
                     queue->texts.end();
        EXPECT_EQ(shown, c.cleans);
        EXPECT_EQ(libraryRows("SELECT count(*) FROM item_extra WHERE file_size = 0") == 0, c.cleans);
        alert->dismissWithClickedButtonIndex(0);
        Gremlin::stop();
        ::unlink(device.host(kLibrary).c_str());
        ::unlink((device.host(kLibrary) + "-wal").c_str());
        ::unlink((device.host(kLibrary) + "-shm").c_str());
    }
}

TEST_F(ImportRun, TheFlagIsClearedOnTheQueueBeforeTheAlertAndALateAnswerChangesNothing) {
    addQueued({{"late.mp3", "id3-tags.mp3", 0}});
    DownloadControls::setHoldDownloads(true);
    std::atomic<bool> clearedBeforeAlert{false};
    auto alert = runImport();
    ASSERT_TRUE(alert);
    // The queue's next block sees the flag down already.
    queue->queueProcessing()->sync([&] { clearedBeforeAlert = !queue->queueIsProcessing(); });
    EXPECT_TRUE(clearedBeforeAlert.load());
    EXPECT_EQ(stored(), (std::set<std::string>{"late.mp3#0"}));
    // The held download ends after the run gave up on it: the row stays, nothing breaks.
    DownloadControls::releaseHeld();
    NSRunLoop::main()->advanceClock(5);
    EXPECT_EQ(stored(), (std::set<std::string>{"late.mp3#0"}));
    EXPECT_EQ(imports().back()["answer"], "imported");
}
