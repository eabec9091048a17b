// The three importers: each says whether the import succeeded, waits a bounded time on the
// clock, and hands over what it is given.
#include <sys/stat.h>

#include "Clock.h"
#include "Device.h"
#include "ImportFixture.h"
#include "JODebox.h"
#include "NSUserDefaults.h"

namespace {
struct DownloadRoute : ImportFixture {};
struct JODeboxRoute : ImportFixture {};
struct GremlinRoute : ImportFixture {};

double elapsedOf(const std::function<void()>& work) {
    double start = Clock::shared().now();
    work();
    return Clock::shared().now() - start;
}
}  // namespace

TEST_F(DownloadRoute, ASongIsImportedAndAnsweredAtOnceWithoutArtwork) {
    auto metadata = record("song", "id3-tags.mp3", "/var/mobile/a.mp3", "First");
    double elapsed = elapsedOf([&] { EXPECT_TRUE(screen->importQueueItemUsingMetaData(metadata)); });
    EXPECT_LT(elapsed, 1.0);   // the download itself is not polled for before its first 0.95 s
    EXPECT_EQ(rows("SELECT count(*) FROM item_extra WHERE title = 'First' AND has_artwork = 0"), 1);
    auto entry = imports().back();
    EXPECT_EQ(entry["route"], "download-queue");
    EXPECT_EQ(entry["answer"], "imported");
}

TEST_F(DownloadRoute, WithAnImageTheThumbnailLoadsFirstAndTheArtworkGoesIn) {
    auto metadata = record("podcast", "id3-tags.mp3", "/var/mobile/a.mp3", "Pod");
    device.write("/private/var/mobile/art.jpg", "JPEG");
    metadata->setFullSizeImageURL(NSURL::fileURLWithPath("/var/mobile/art.jpg"));
    EXPECT_TRUE(screen->importQueueItemUsingMetaData(metadata));
    EXPECT_EQ(rows("SELECT count(*) FROM item_extra WHERE title = 'Pod' AND has_artwork = 1"), 1);
}

TEST_F(DownloadRoute, AThumbnailPastItsLimitIsLoggedAndTheSongGoesInWithoutArtwork) {
    auto metadata = record("song", "id3-tags.mp3", "/var/mobile/a.mp3", "Late art");
    device.write("/private/var/mobile/art.jpg", "JPEG");
    metadata->setThumbnailImageURL(NSURL::fileURLWithPath("/var/mobile/art.jpg"));
    DownloadControls::setHoldThumbnails(true);
    double elapsed = elapsedOf([&] { EXPECT_TRUE(screen->importQueueItemUsingMetaData(metadata)); });
    EXPECT_GE(elapsed + 1e-6, VELMORA_IMPORT_WAIT_LIMIT);
    EXPECT_EQ(log.count("Artwork of a.mp3 did not load in time"), 1u);
    EXPECT_EQ(rows("SELECT count(*) FROM item_extra WHERE title = 'Late art' AND has_artwork = 0"), 1);
    // The thumbnail's late answer finds nothing waiting.
    DownloadControls::releaseHeld();
    Clock::shared().sleepFor(1);
}

TEST_F(DownloadRoute, FailuresAreReportedWithTheFileAndTheCause) {
    struct Case {
        const char* what;
        std::function<std::shared_ptr<SSDownloadMetadata>()> make;
        const char* cause;
        bool refused;
    } cases[] = {
        {"missing file",
         [&] {
             auto m = record("song", "id3-tags.mp3", "/var/mobile/b.mp3");
             m->setPrimaryAssetURL(NSURL::fileURLWithPath("/var/mobile/gone.mp3"));
             return m;
         },
         "Import of gone.mp3 failed: the download queue refused it", true},
        {"unknown kind", [&] { return record("video", "id3-tags.mp3", "/var/mobile/c.mp3"); },
         "Import of c.mp3 failed: the download queue refused it", true},
        {"corrupt library",
         [&] {
             device.write(kLibrary, std::string(2048, 'x'));
             return record("song", "id3-tags.mp3", "/var/mobile/d.mp3");
         },
         "Import of d.mp3 failed: music library", false},
    };
    for (auto& c : cases) {
        size_t causes = log.count(c.cause), refusals = log.count("!result!");
        auto metadata = c.make();
        EXPECT_FALSE(screen->importQueueItemUsingMetaData(metadata)) << c.what;
        EXPECT_EQ(log.count(c.cause), causes + 1) << c.what;
        EXPECT_EQ(log.count("!result!"), refusals + (c.refused ? 1 : 0)) << c.what;
        EXPECT_EQ(imports().back()["answer"], c.refused ? "refused" : "failed") << c.what;
        ::unlink(device.host(kLibrary).c_str());
    }
}

TEST_F(DownloadRoute, ADownloadHeldForeverFailsAtTheLimitAndItsLateEndChangesNothing) {
    auto metadata = record("book", "id3-tags.mp3", "/var/mobile/a.mp3", "Held");
    DownloadControls::setHoldDownloads(true);
    double elapsed = elapsedOf([&] { EXPECT_FALSE(screen->importQueueItemUsingMetaData(metadata)); });
    EXPECT_GE(elapsed + 1e-6, VELMORA_IMPORT_WAIT_LIMIT);
    EXPECT_LT(elapsed, VELMORA_IMPORT_WAIT_LIMIT + 2);
    EXPECT_EQ(log.count("Import of a.mp3 failed: the download did not end in time"), 1u);
    DownloadControls::releaseHeld();
    Clock::shared().waitUntil([] { return false; }, Clock::shared().now() + 1);
    // The download did end later; the route had given up and holds nothing of it.
    EXPECT_EQ(imports().back()["answer"], "imported");
}

TEST_F(JODeboxRoute, VersionsChooseJOCastleOrTheCentre) {
    installCastle();
    ASSERT_TRUE(JODeboxListener::start());
    struct Case {
        const char* version;
        const char* route;
    } cases[] = {{"8.0", "jocastle"}, {"8.4", "jocastle"}, {"8.9", "jocastle"}, {"9.0", "jodebox"}, {"10.3.3", "jodebox"}};
    for (auto& c : cases) {
        Device::shared().setSystemVersion(c.version);
        EXPECT_TRUE(screen->jodEboxImportQueueItemUsingMetaData(record("song", "id3-tags.mp3", "/var/mobile/a.mp3", c.version)))
            << c.version;
        auto entry = imports().back();
        EXPECT_EQ(entry["route"], c.route) << c.version;
        EXPECT_EQ(entry["title"], c.version);
        EXPECT_EQ(entry["answer"], "imported") << c.version;
        EXPECT_EQ(entry["dictionary"]["key"], "valid");
        EXPECT_EQ(entry["dictionary"]["path"], "/var/mobile/a.mp3");
        EXPECT_EQ(entry["dictionary"]["mediaKind"], "song");
    }
}

TEST_F(JODeboxRoute, ARingtoneWithoutValuesGetsTheDefaults) {
    ASSERT_TRUE(JODeboxListener::start());
    auto metadata = record("ringtone", "tone.wav", "/var/mobile/t.m4r", "Ring");
    EXPECT_TRUE(screen->jodEboxImportQueueItemUsingMetaData(metadata));
    auto dictionary = imports().back()["dictionary"];
    EXPECT_EQ(dictionary["mediaKind"], "ringtone");
    EXPECT_EQ(dictionary["metadata"], nlohmann::json({{"albumName", ""},
                                                      {"artist", ""},
                                                      {"duration", 0},
                                                      {"imageData", 0},
                                                      {"title", "Ring"},
                                                      {"type", ""},
                                                      {"year", ""},
                                                      {"trackNumber", "1"}}));
    // With values, the record's own.
    metadata->setArtistName("Artist");
    metadata->setIndexInCollection(NSNumber::make(4));
    metadata->setReleaseYear(NSNumber::make(1999));
    device.write("/private/var/mobile/art.jpg", "123456");
    metadata->setFullSizeImageURL(NSURL::fileURLWithPath("/var/mobile/art.jpg"));
    EXPECT_TRUE(screen->jodEboxImportQueueItemUsingMetaData(metadata));
    auto filled = imports().back()["dictionary"]["metadata"];
    EXPECT_EQ(filled["artist"], "Artist");
    EXPECT_EQ(filled["trackNumber"], 4);
    EXPECT_EQ(filled["year"], 1999);
    EXPECT_EQ(filled["imageData"], 6);
}

TEST_F(JODeboxRoute, EveryFailureIsOneWithItsCauseAndSilenceEndsAtTheLimit) {
    struct Case {
        const char* what;
        const char* version;
        bool castle;
        std::optional<JODeboxListener::Behaviour> listener;
        const char* cause;
        bool waitsTheLimit;
    } cases[] = {
        {"no JOCastle", "8.4", false, JODeboxListener::Behaviour::Answer, "JOCastle is not installed", false},
        {"JOCastle, no listener", "8.4", true, std::nullopt, "JOCastle did not take it", false},
        {"JOCastle, refused", "8.4", true, JODeboxListener::Behaviour::Refuse, "JOCastle did not take it", false},
        {"JOCastle, silent", "8.4", true, JODeboxListener::Behaviour::Silent, "JOCastle did not answer in time", true},
        {"no listener", "9.0", false, std::nullopt, "no reply from JODebox", false},
        {"refused", "9.3.3", false, JODeboxListener::Behaviour::Refuse, "JODebox refused it", false},
        {"silent", "9.0", false, JODeboxListener::Behaviour::Silent, "no reply from JODebox", true},
        {"late", "9.0", false, JODeboxListener::Behaviour::Late, "no reply from JODebox", true},
    };
    for (auto& c : cases) {
        Device::shared().setSystemVersion(c.version);
        if (c.castle) installCastle();
        if (c.listener) {
            ASSERT_TRUE(JODeboxListener::start(*c.listener, VELMORA_JODEBOX_REPLY_LIMIT + 30));
        }
        auto metadata = record("song", "id3-tags.mp3", "/var/mobile/a.mp3");
        size_t before = log.count(std::string("Import of a.mp3 failed: ") + c.cause);
        double elapsed = elapsedOf([&] { EXPECT_FALSE(screen->jodEboxImportQueueItemUsingMetaData(metadata)) << c.what; });
        EXPECT_EQ(log.count(std::string("Import of a.mp3 failed: ") + c.cause), before + 1) << c.what;
        if (c.waitsTheLimit) {
            EXPECT_GE(elapsed + 1e-6, VELMORA_JODEBOX_REPLY_LIMIT) << c.what;
            EXPECT_LT(elapsed, VELMORA_JODEBOX_REPLY_LIMIT + 30) << c.what;
        } else {
            EXPECT_LT(elapsed, 1.0) << c.what;
        }
        // A late or silent listener goes; whatever it still sends changes nothing.
        JODeboxListener::stop();
        JOCastleLoader::unload();
    }
    EXPECT_EQ(log.count(JODebox::accessKey()), 0u);
}

TEST_F(GremlinRoute, TheDictionaryHoldsWhatTheKindCallsFor) {
    Gremlin::start();
    auto defaults = NSUserDefaults::standardUserDefaults();
    struct Case {
        const char* kind;
        long long seconds;
        bool podcastEntries;
        std::optional<long long> rangeEnd;   // the time range's duration value at time scale 100
    } cases[] = {
        {"podcast", 30, true, std::nullopt},
        {"tone", 0, false, std::nullopt},
        {"ringtone", -5, false, std::nullopt},
        {"ringtone", 30, false, 2999},
        {"tone", 30000000, false, 2147483599},   // clamped: seconds × 100 − 1 stays in 32 bits
        {"song", 30, false, std::nullopt},
    };
    for (auto& c : cases) {
        defaults->setInteger(c.seconds, "ringtoneDurationValue");
        auto metadata = record(c.kind, "id3-tags.mp3", "/var/mobile/g.mp3", "G");
        metadata->setCollectionName("Show");
        metadata->setIndexInCollection(NSNumber::make(12));
        EXPECT_TRUE(screen->gremlinImportQueueItemUsingMetaData(metadata)) << c.kind;
        auto handed = Gremlin::imports().back();
        EXPECT_EQ(handed->path(), "/var/mobile/g.mp3");
        auto dictionary = handed->metadata();
        EXPECT_EQ(dictionary->stringForKey("title"), "G");
        EXPECT_EQ(dictionary->stringForKey("albumName"), "Show");
        EXPECT_FALSE(dictionary->objectForKey("artist")) << "absent values are left out";
        EXPECT_EQ(dictionary->objectForKey("podcastName") != nullptr, c.podcastEntries) << c.kind;
        EXPECT_EQ(dictionary->objectForKey("episodeNumber") != nullptr, c.podcastEntries) << c.kind;
        auto range = cast<NSDictionary>(dictionary->objectForKey("timeRange"));
        EXPECT_EQ(range != nullptr, c.rangeEnd.has_value()) << c.kind << " " << c.seconds;
        if (range && c.rangeEnd) {
            auto duration = cast<NSDictionary>(range->objectForKey("duration"));
            EXPECT_EQ(cast<NSNumber>(duration->objectForKey("value"))->longLongValue(), *c.rangeEnd);
            EXPECT_EQ(cast<NSNumber>(duration->objectForKey("timescale"))->intValue(), 100);
            EXPECT_EQ(cast<NSNumber>(cast<NSDictionary>(range->objectForKey("start"))->objectForKey("value"))->intValue(), 0);
        }
        EXPECT_FALSE(dictionary->objectForKey("imageData"));
    }
    EXPECT_EQ(log.count("Gremlin success"), std::size(cases));
}

TEST_F(GremlinRoute, OnlyTheSuccessCallbackIsASuccess) {
    struct Case {
        const char* what;
        bool started;
        Gremlin::Answer answer;
        bool succeeds;
        const char* logged;
        bool waitsTheLimit;
    } cases[] = {
        {"success", true, Gremlin::Answer::Success, true, "Gremlin success", false},
        {"failure", true, Gremlin::Answer::Failure, false, "Gremlin failedd", false},
        {"silence", true, Gremlin::Answer::Silence, false, "Import of g.mp3 failed: Gremlin did not answer in time", true},
        {"not started", false, Gremlin::Answer::Success, false, "Import of g.mp3 failed: Gremlin is not running", false},
    };
    for (auto& c : cases) {
        if (c.started) Gremlin::start();
        Gremlin::setAnswer(c.answer);
        size_t before = log.count(c.logged);
        double elapsed = 0;
        auto metadata = record("song", "id3-tags.mp3", "/var/mobile/g.mp3");
        elapsed = elapsedOf([&] { EXPECT_EQ(screen->gremlinImportQueueItemUsingMetaData(metadata), c.succeeds) << c.what; });
        EXPECT_EQ(log.count(c.logged), before + 1) << c.what;
        if (c.waitsTheLimit) {
            EXPECT_GE(elapsed + 1e-6, VELMORA_IMPORT_WAIT_LIMIT) << c.what;
        } else {
            EXPECT_LT(elapsed, 1.0) << c.what;
        }
        Gremlin::stop();
    }
}
