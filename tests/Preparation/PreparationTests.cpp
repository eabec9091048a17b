// Preparing queued files for import: what is copied, converted or trimmed and under which
// name, the record's fields, and the faults: bounded waits, only completed exports count,
// 64-bit tone lengths, no shared or stale prepared files, no record field from a bad number.
#include <cmath>
#include <filesystem>

#include "MediaFiles.h"
#include "NSDate.h"
#include "PreparationFixture.h"
#include "SSDownloadMetadata.h"

namespace {

// Runs queued files through the screen's import preparation and checks both the returned record
// and the file it points at. The fixture supplies the device, the store context and the queue
// screen. A test puts a source on the device with tone or copyIn, inserts its row with queued, and
// hands it to prepare, which works synchronously on the screen's serial queue. The results are
// then read back from the finished file: its bytes, container brand, length or measured frequency.
// The tone length comes from NSUserDefaults, which tests may change before they prepare a file.
class PreparationTest : public PreparationFixture {
protected:
    void SetUp() override {
        // The base goes first: it makes the temporary folder, the store context and the screen
        // that queued and prepare rely on.
        PreparationFixture::SetUp();
        device.mkdirs(kMusic);
        // The first test overwrites this key, so setting it here gives the others a known length
        // whatever ran before them.
        NSUserDefaults::standardUserDefaults()->setInteger(30, "ringtoneDurationValue");
    }
    // The folder is made first because the tone is written to a host path inside it. The device
    // path is returned, not the host path, so a caller can build a file URL from it. A distinct
    // frequency lets a test tell two files of one name apart after conversion.
    std::string tone(const std::string& name, double seconds, double frequency = 440, const std::string& folder = kMusic) {
        device.mkdirs(folder);
        MediaFiles::writeTone(device.host(folder + "/" + name), seconds, 8000, 1, frequency);
        return folder + "/" + name;
    }
    // Preparation returns nothing and fills the record in place, so the pointer made here is
    // handed back. The record starts with is-in-queue set to 0, which lets a test check that
    // entries present beforehand survive.
    std::shared_ptr<SSDownloadMetadata> prepare(const std::shared_ptr<QueuedAudioFile>& file, bool useGremlin = false) {
        auto record = SSDownloadMetadata::metadataWithDictionary(NSDictionary::make({{"is-in-queue", NSNumber::make(0)}}));
        auto extensions = NSArray::make();
        for (const char* e : {"m4a", "m4b", "m4p", "m4r", "mp4", "aac"}) extensions->addObject(NSStr(e));
        // sync returns only when the block has ended, so the captures by reference stay valid and
        // the record is complete.
        onQueue([&] { screen->prepareQueueItemForImportWithMetaDataAndUsingGremlin(file, record, extensions, useGremlin); });
        return record;
    }
    // The prepared file's device path; "" when the record has none.
    static std::string prepared(const std::shared_ptr<SSDownloadMetadata>& record) {
        auto url = record->primaryAssetURL();
        return url ? url->path() : "";
    }
    // Records hold device paths while the reader opens real files, hence the translation.
    MediaFiles::ReadBack readBack(const std::string& devicePath) { return MediaFiles::read(device.host(devicePath)); }

    static constexpr const char* kMusic = "/var/mobile/Music";
};

}  // namespace

TEST_F(PreparationTest, TonesAreTrimmedToTheSetLengthAndKeepItWhenThereIsNone) {
    tone("long.wav", 45);
    struct Case {
        const char* setting;
        double seconds;
    };
    // Only 30 and 1 shorten the 45 s source. Zero, a negative number and a word set no length.
    // 30000000 fits in 32 bits and 99999999999999 does not, yet both exceed the source, so the
    // full 45 s must come out.
    for (const Case& c : {Case{"30", 29.99}, Case{"0", 45}, Case{"-5", 45}, Case{"Full length", 45}, Case{"30000000", 45},
                          Case{"99999999999999", 45}, Case{"1", 0.99}}) {
        SCOPED_TRACE(c.setting);
        // Stored as text, unlike the integer of SetUp, so that a value which is no number can be
        // tried too.
        NSUserDefaults::standardUserDefaults()->setObject(NSStr(c.setting), "ringtoneDurationValue");
        auto record = prepare(queued(kMusic, "long.wav", 1));
        EXPECT_EQ(record->kind(), "ringtone");
        EXPECT_EQ(NSString::lastPathComponent(prepared(record)), "long.m4r");
        auto back = readBack(prepared(record));
        // The extension is m4r, but the container is still an ordinary audio export with the M4A
        // brand.
        EXPECT_EQ(back.majorBrand, "M4A ");
        EXPECT_EQ(back.codec, "aac");
        // Encoded audio is cut in whole frames, so the length may be off by up to one frame. For
        // the setting 30 this accepts 29.99 s plus or minus frameSeconds.
        EXPECT_NEAR(back.seconds, c.seconds, back.frameSeconds);
        EXPECT_FALSE(record->thumbnailImageURL());
        EXPECT_FALSE(record->artistName());
    }
}

TEST_F(PreparationTest, EachTypeGetsItsKindAndItsFileUnderThePartsName) {
    device.copyIn(TestDevice::fixture("itunes-tags.m4a"), std::string(kMusic) + "/alert.m4a");
    device.copyIn(TestDevice::fixture("itunes-tags.m4a"), std::string(kMusic) + "/song.m4a");
    device.copyIn(TestDevice::fixture("itunes-tags.m4a"), std::string(kMusic) + "/song.aac");
    device.copyIn(TestDevice::fixture("id3-tags.mp3"), std::string(kMusic) + "/tune.mp3");
    device.copyIn(TestDevice::fixture("id3-tags.mp3"), std::string(kMusic) + "/LOUD.MP3");
    tone("bell.wav", 3);
    struct Case {
        const char* file;
        int type;
        bool gremlin;
        const char* kind;
        const char* name;
        bool copiedAsIs;   // byte for byte
    };
    // Type 2 copies alert.m4a as it is when the flag is set and exports it as alert.m4r when it is
    // not; a wav is converted even with the flag set. An MP3 song is copied whatever the case of
    // its extension, so LOUD.MP3 keeps its name. Other songs end in mp4, and the podcast and the
    // book in m4v.
    for (const Case& c : {Case{"alert.m4a", 2, true, "tone", "alert.m4a", true}, Case{"alert.m4a", 2, false, "tone", "alert.m4r", false},
                          Case{"bell.wav", 2, true, "tone", "bell.m4r", false}, Case{"bell.wav", 1, true, "ringtone", "bell.m4r", false},
                          Case{"tune.mp3", 0, false, "song", "tune.mp3", true}, Case{"LOUD.MP3", 0, false, "song", "LOUD.MP3", true},
                          Case{"song.m4a", 0, false, "song", "song.mp4", false}, Case{"song.aac", 0, false, "song", "song.mp4", false},
                          Case{"song.aac", 3, false, "podcast", "song.m4v", false}, Case{"song.aac", 4, false, "book", "song.m4v", false}}) {
        SCOPED_TRACE(std::string(c.file) + " as " + c.kind);
        auto record = prepare(queued(kMusic, c.file, c.type), c.gremlin);
        EXPECT_EQ(record->kind(), c.kind);
        std::string path = prepared(record);
        EXPECT_EQ(NSString::lastPathComponent(path), c.name);
        // The path must lie in the app's temporary audio folder: the record has to point at a
        // prepared file, not at the source in the music folder.
        EXPECT_TRUE(NSString::hasPrefix(path, audio()));
        // The checks below open the file, so a missing one ends the test here.
        ASSERT_TRUE(exists(path));
        if (c.copiedAsIs) {
            EXPECT_EQ(bytes(path), bytes(std::string(kMusic) + "/" + c.file));
        } else {
            EXPECT_EQ(readBack(path).majorBrand, "M4A ");
        }
        if (c.type == 0 && !c.copiedAsIs) {   // converted songs leave their copy beside
            EXPECT_TRUE(exists(NSString::stringByDeletingLastPathComponent(path) + "/" + c.file));
        }
        // The queued tag was given no title, so the fixture made one from the file name and the
        // word title.
        EXPECT_EQ(record->title(), std::string(c.file) + " title");
        EXPECT_EQ(record->sortTitle(), record->title());
        // The entry put in by prepare is still there: preparation adds to the record's values and
        // does not start afresh.
        EXPECT_EQ(NSString::textOf(record->valueForKey("is-in-queue")), "0");
    }
}

TEST_F(PreparationTest, SongRecordsCarryTheTagsDatesAndDuration) {
    tone("long.wav", 183.5);
    // Taken before preparation, because a tag without a recorded date gets the current time as its
    // release date, which can't be earlier than this.
    double before = NSDate::date()->timeIntervalSince1970();
    Tag tag{.title = std::string("Tide"), .album = std::string("Sea"), .artist = std::string("Lumen"), .year = std::string("1999"),
            .trackNumber = NSNumber::make(7)};
    auto record = prepare(queued(kMusic, "long.wav", 0, "", tag));
    EXPECT_EQ(record->title(), "Tide");
    EXPECT_EQ(record->artistName(), "Lumen");
    EXPECT_EQ(record->collectionName(), "Sea");
    ASSERT_TRUE(record->indexInCollection());
    EXPECT_EQ(record->indexInCollection()->intValue(), 7);
    ASSERT_TRUE(record->releaseYear());
    EXPECT_EQ(record->releaseYear()->intValue(), 1999);
    ASSERT_TRUE(record->durationInMilliseconds());
    // The 30 s tone length from SetUp does not apply to songs: the whole 183.5 s are reported, as
    // 183500 ms.
    EXPECT_EQ(record->durationInMilliseconds()->doubleValue(), 183500.0);
    // Allows for a duration that passes through single precision. A float holds 183500 exactly, so
    // both checks expect the same number.
    EXPECT_EQ(record->durationInMilliseconds()->doubleValue(), static_cast<double>(static_cast<float>(183.5 * 1000.0)));
    // Despite its name this entry holds a date object when the tag has no recorded date. With one,
    // as in the second record below, it holds the tag's text unchanged.
    auto released = cast<NSDate>(record->releaseDateString());
    ASSERT_TRUE(released);
    EXPECT_GE(released->timeIntervalSince1970(), before);
    EXPECT_TRUE(record->purchaseDate());
    EXPECT_FALSE(record->podcastEpisodeGUID());

    // The text 19x9 begins with digits, so a lenient parse would give the year 19. The field must
    // be left out instead.
    Tag other{.year = std::string("19x9"), .recordedDate = std::string("2001-05-04")};
    auto second = prepare(queued(kMusic, "long.wav", 0, "", other));
    EXPECT_FALSE(second->releaseYear());
    EXPECT_EQ(NSString::textOf(second->releaseDateString()), "2001-05-04");

    auto podcast1 = prepare(queued(kMusic, "long.wav", 3));
    auto podcast2 = prepare(queued(kMusic, "long.wav", 3));
    ASSERT_TRUE(podcast1->podcastEpisodeGUID() && podcast2->podcastEpisodeGUID());
    // Two preparations of one file count as two episodes, each with its own identifier, while the
    // song above has none.
    EXPECT_NE(podcast1->podcastEpisodeGUID(), podcast2->podcastEpisodeGUID());
}

TEST_F(PreparationTest, ArtworkIsNoneOnlyWhenTheUserSaidSo) {
    device.copyIn(TestDevice::fixture("id3-tags.mp3"), std::string(kMusic) + "/art.mp3");
    struct Case {
        const char* what;
        std::shared_ptr<NSNumber> noArtwork;
        bool expected;
    };
    // Unset and NO are different stored values with the same result: the record gets artwork. YES
    // is the one value that suppresses it.
    for (const Case& c : {Case{"unset", nullptr, true}, Case{"NO", NSNumber::make(false), true}, Case{"YES", NSNumber::make(true), false}}) {
        SCOPED_TRACE(c.what);
        // Wiped for each case, so an image left by an earlier one can't hide that this one wrote
        // none.
        std::filesystem::remove_all(device.host(images()));
        auto record = prepare(queued(kMusic, "art.mp3", 0, "", Tag{.album = std::string("A"), .noArtwork = c.noArtwork}));
        EXPECT_EQ(bool(record->thumbnailImageURL()), c.expected);
        if (c.expected) {
            // The image is named by joining album and file name and adding .jpg: A and art.mp3
            // give Aart.mp3.jpg. The thumbnail and the full size share this one file.
            EXPECT_EQ(record->thumbnailImageURL()->path(), images() + "Aart.mp3.jpg");
            EXPECT_EQ(record->fullSizeImageURL()->path(), images() + "Aart.mp3.jpg");
        }
    }
    // A picked photo that is gone leaves the record without artwork.
    auto record = prepare(queued(kMusic, "art.mp3", 0, "", Tag{.artworkFile = std::string("assets-library://asset/asset.JPG?id=X&ext=JPG")}));
    // The same art.mp3 yielded artwork above when no photo was picked, so a lost photo does not
    // fall back on that source.
    EXPECT_FALSE(record->thumbnailImageURL());
}

TEST_F(PreparationTest, OtherTypesGetOnlyTheTitleAndNoFile) {
    tone("a.wav", 1);
    // Type 7 lies outside the types 0 to 4 used in the other tests. Title and track number are
    // still filled in, but kind and asset URL stay unset, so a caller has to check the URL before
    // using it.
    auto record = prepare(queued(kMusic, "a.wav", 7, "", Tag{.trackNumber = NSNumber::make(2)}));
    EXPECT_FALSE(record->kind());
    EXPECT_FALSE(record->primaryAssetURL());
    EXPECT_EQ(record->title(), "a.wav title");
    EXPECT_EQ(record->indexInCollection()->intValue(), 2);
}

TEST_F(PreparationTest, PreparationsNeverShareAFileNorTouchTheirSource) {
    tone("a.wav", 2, 440, "/var/mobile/One");
    tone("a.wav", 2, 880, "/var/mobile/Two");
    auto one = prepare(queued("/var/mobile/One", "a.wav", 0));
    auto two = prepare(queued("/var/mobile/Two", "a.wav", 0));
    // Both results are called a.mp4, so they can differ only in their folder.
    ASSERT_NE(prepared(one), prepared(two));
    EXPECT_EQ(NSString::lastPathComponent(prepared(one)), "a.mp4");
    EXPECT_EQ(NSString::lastPathComponent(prepared(two)), "a.mp4");
    // Had both preparations written to one path, the second would have replaced the first and both
    // would read 880 Hz. The margin of 20 Hz allows for lossy encoding and the measurement.
    EXPECT_NEAR(readBack(prepared(one)).frequency, 440, 20);
    EXPECT_NEAR(readBack(prepared(two)).frequency, 880, 20);

    // One file as ringtone and as alert tone: two files of one name.
    auto ring = prepare(queued("/var/mobile/One", "a.wav", 1));
    auto alert = prepare(queued("/var/mobile/One", "a.wav", 2));
    EXPECT_NE(prepared(ring), prepared(alert));
    // Looked up after both have run, so a ringtone removed by the later alert tone would be
    // noticed.
    EXPECT_TRUE(exists(prepared(ring)) && exists(prepared(alert)));

    // A file queued from the audio folder itself is read, not removed.
    device.mkdirs(audio());
    device.copyIn(TestDevice::fixture("id3-tags.mp3"), audio() + "inside.mp3");
    // Read before preparation, so the comparison below holds even if the source were changed on
    // the way.
    std::string original = bytes(audio() + "inside.mp3");
    // Appending x and deleting the last component gives the audio folder's path without its
    // closing slash.
    auto inside = prepare(queued(NSString::stringByDeletingLastPathComponent(audio() + "x"), "inside.mp3", 0));
    EXPECT_TRUE(exists(audio() + "inside.mp3"));
    EXPECT_NE(prepared(inside), audio() + "inside.mp3");
    EXPECT_EQ(bytes(prepared(inside)), original);
}

TEST_F(PreparationTest, FailedCopiesAndConversionsLeaveNoPreparedFile) {
    device.write(std::string(kMusic) + "/broken.wav", "not audio");
    device.write(std::string(kMusic) + "/broken.mp3", "not audio either");
    struct Case {
        const char* file;
        int type;
        bool prepared;
    };
    // An unreadable MP3 song is still copied (the copy is the file), without a duration.
    for (const Case& c : {Case{"broken.wav", 1, false}, Case{"broken.wav", 0, false}, Case{"missing.mp3", 0, false},
                          Case{"missing.m4a", 2, false}, Case{"broken.mp3", 0, true}}) {
        SCOPED_TRACE(c.file);
        // With the flag on, missing.m4a as type 2 takes the copying way and fails there, not in an
        // export.
        auto record = prepare(queued(kMusic, c.file, c.type), true);
        EXPECT_EQ(!prepared(record).empty(), c.prepared);
        EXPECT_FALSE(record->durationInMilliseconds());
    }
    // broken.wav fails to export twice, once as a ringtone and once as a song.
    EXPECT_GE(log.count("AVAssetExportSessionStatusFailed: "), 2u);
    // missing.mp3 and missing.m4a each fail at the copy, before there is anything to convert.
    EXPECT_GE(log.count("Copy file error "), 2u);
}

TEST_F(PreparationTest, AnExportThatDoesNotEndIsCancelledAfterTheBound) {
    std::string source = tone("long.wav", 45);
    // A held export does not finish by itself, so only the bound can end the wait. TearDown
    // releases the switch for later tests.
    AVAssetExportSession::setHoldsExports(true);
    double start = Clock::shared().now();
    auto record = prepare(queued(kMusic, "long.wav", 1));
    // Checks that the wait is not cut short. A source of 45 s gets the minimum bound, which the
    // log line below gives as 60 s.
    EXPECT_GE(Clock::shared().now() - start, QueueTableViewController::kConversionWaitMinimum);
    EXPECT_FALSE(record->primaryAssetURL());
    EXPECT_EQ(log.count("did not end within 60 s and was cancelled"), 1u);
    // Nothing is left: neither the file nor the export's temporary one.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(device.host(audio())))
        EXPECT_TRUE(entry.is_directory()) << entry.path();
}

TEST_F(PreparationTest, ConvertAnswersYesOnlyForACompletedExport) {
    std::string source = tone("a.wav", 1);
    device.mkdirs("/tmp/out");
    bool answer = true;
    auto convert = [&](std::shared_ptr<NSURL> from, std::shared_ptr<NSURL> to) {
        // The answer is written on the serial queue and read after sync has returned, so the two
        // accesses can't overlap.
        onQueue([&] { answer = screen->convertAudioToFileTrim(from, to, false); });
        return answer;
    };
    EXPECT_TRUE(convert(NSURL::fileURLWithPath(source), NSURL::fileURLWithPath("/tmp/out/a.m4a")));
    // An existing destination is replaced.
    EXPECT_TRUE(convert(NSURL::fileURLWithPath(source), NSURL::fileURLWithPath("/tmp/out/a.m4a")));
    EXPECT_FALSE(convert(nullptr, NSURL::fileURLWithPath("/tmp/out/b.m4a")));
    EXPECT_FALSE(convert(NSURL::fileURLWithPath(source), nullptr));
    // One line for each null URL. They are turned away before an export starts, which is why the
    // failure count at the end is 1 and not 3.
    EXPECT_EQ(log.count("error!"), 2u);
    // The destination's folder does not exist and conversion does not make it, so here the export
    // itself fails.
    EXPECT_FALSE(convert(NSURL::fileURLWithPath(source), NSURL::fileURLWithPath("/tmp/missing/b.m4a")));
    EXPECT_EQ(log.count("AVAssetExportSessionStatusFailed: "), 1u);
}
