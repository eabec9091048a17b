// The tag and artwork reader on real small files: the three asset sources and the audio
// file's info dictionary, track numbers, genres, durations and their texts, artwork, and files
// that cannot be read.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#include "AVFoundation.h"
#include "Clock.h"
#include "CoreDataHelper.h"
#include "DispatchQueue.h"
#include "ID3Tag.h"
#include "ID3TagParser.h"
#include "NSFileManager.h"
#include "LogCapture.h"
#include "NSLog.h"
#include "NSRunLoop.h"
#include "TestDevice.h"

namespace {

// The parser takes URLs while the device's helpers take plain paths, so the tests convert at the
// call.
std::shared_ptr<NSURL> urlOf(const std::string& devicePath) { return NSURL::URLWithSchemeHostPath("file", "localhost", devicePath); }

// A helper on a store of the test device; with a list, as the search's helper has one.
std::shared_ptr<CoreDataHelper> makeHelper(bool withList) {
    // The initial directory path has to be set before directoryPath() is asked for, and the folder
    // is created so that the store has a place on the new device.
    auto helper = CoreDataHelper::make();
    helper->setInitialDirectoryPath();
    NSFileManager::defaultManager()->createDirectoryAtPath(helper->directoryPath()->path(), true);
    // These three settings describe the list. Without them the parser finds no fetched results
    // controller and waits for one up to its limit.
    if (withList) {
        helper->setEntityName("AudioApp");
        helper->setSectionNameKeyPath("uppercaseFirstLetterOfName");
        helper->setSortKeyNamesAndSorters({{"appName", "localizedCaseInsensitiveCompare:"}});
    }
    return helper;
}

// The device is declared before the parser, so it exists before SetUp makes the helper's folder on
// it and it outlives the parser. GoogleTest builds a new object for each test, so neither files
// nor the parser's state carry over.
class ID3TagParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        parser = ID3TagParser::make();
        // A helper with a list keeps the ordinary tests clear of the wait that a helper without
        // one causes.
        parser->setCoreDataHelper(makeHelper(true));
    }
    // The fixture and the device path are given separately, so the name and extension on the
    // device are the caller's choice.
    std::shared_ptr<ID3Tag> parse(const std::string& fixture, const std::string& devicePath) {
        device.copyIn(TestDevice::fixture(fixture), devicePath);
        return parser->parseAudioFileForID3Tag(urlOf(devicePath));
    }
    TestDevice device;
    std::shared_ptr<ID3TagParser> parser;
};

using Text = std::optional<std::string>;

// Stands in -1 for a missing number, so one comparison covers both the value and its absence. This
// works because no expected number is negative.
long long integerOf(const std::shared_ptr<NSNumber>& n) { return n ? n->longLongValue() : -1; }


// The colour at the centre of a JPEG file of the device.
std::vector<int> centreColour(const TestDevice& device, const std::string& devicePath) {
    // Returns an empty vector when the file cannot be decoded, which near() then rejects.
    int w = 0, h = 0, n = 0;
    // Asking for 3 channels gives RGB triples whatever the file holds; n receives the file's own
    // count and is not used for the index.
    unsigned char* pixels = stbi_load(device.host(devicePath).c_str(), &w, &h, &n, 3);
    if (!pixels) return {};
    // Pixels lie row by row. In a picture of 40 by 30 the centre is row 15, column 20, so its red
    // byte is at (15 * 40 + 20) * 3 = 1860.
    size_t at = (static_cast<size_t>(h / 2) * w + w / 2) * 3;
    std::vector<int> rgb = {pixels[at], pixels[at + 1], pixels[at + 2]};
    stbi_image_free(pixels);
    return rgb;
}

// JPEG is lossy, so colours come back slightly off. A channel expected at 255 passes at 216 and
// fails at 215. The size is tested first, so an empty vector is never indexed.
bool near(const std::vector<int>& rgb, int r, int g, int b) {
    return rgb.size() == 3 && std::abs(rgb[0] - r) < 40 && std::abs(rgb[1] - g) < 40 && std::abs(rgb[2] - b) < 40;
}

}  // namespace

TEST_F(ID3TagParserTest, AnM4AGetsItsiTunesTags) {
    auto tag = parse("itunes-tags.m4a", "/var/mobile/Media/song.m4a");
    ASSERT_TRUE(tag);
    EXPECT_EQ(integerOf(tag->trackNumber()), 3);   // data 00 00 00 03 00 0C 00 00
    // This source fills the track number alone; the total stays empty.
    EXPECT_FALSE(tag->totalTracks());
    EXPECT_EQ(tag->genre(), Text("Pop"));          // predefined genre 14
    EXPECT_EQ(tag->title(), Text("Morning Tide"));
    EXPECT_EQ(tag->artist(), Text("Lumen Quartet"));
    EXPECT_EQ(tag->album(), Text("Harbour Lights"));
    EXPECT_EQ(tag->composer(), Text("Ada Marsh"));
    EXPECT_EQ(tag->recordedDate(), Text("2014-05-02"));
    EXPECT_EQ(tag->copyright(), Text("2014 Lumen Records"));
    // The year is not derived from the recorded date, even though that date has one.
    EXPECT_EQ(tag->year(), std::nullopt);
    ASSERT_TRUE(tag->approxDuration());
    // Compressed audio comes in whole frames, so the length can differ a little from the full
    // second.
    EXPECT_NEAR(tag->approxDuration()->doubleValue(), 1.0, 0.05);
    // The record has been inserted into the helper's context and not yet saved; saving is left to
    // the caller.
    EXPECT_TRUE(tag->isInserted());
}

TEST_F(ID3TagParserTest, GenreZeroGivesNoGenre) {
    auto tag = parse("itunes-genre-zero.m4a", "/var/mobile/Media/nogenre.m4a");
    ASSERT_TRUE(tag);
    // Predefined genres are counted from 1, so 0 means none and not the first entry of the list.
    EXPECT_EQ(tag->genre(), std::nullopt);
    // A missing track number is null and not 0.
    EXPECT_FALSE(tag->trackNumber());
    EXPECT_EQ(tag->title(), Text("No Genre"));
    EXPECT_EQ(tag->album(), std::nullopt);
}

TEST_F(ID3TagParserTest, AnMP3GetsItsID3Tags) {
    auto tag = parse("id3-tags.mp3", "/var/mobile/Media/song.mp3");
    ASSERT_TRUE(tag);
    EXPECT_EQ(integerOf(tag->trackNumber()), 12);   // "12/15"
    // The 15 after the slash is dropped and does not turn up as a total.
    EXPECT_FALSE(tag->totalTracks());
    EXPECT_EQ(tag->genre(), Text("Jazz"));
    EXPECT_EQ(tag->title(), Text("Night Ferry"));
    EXPECT_EQ(tag->artist(), Text("Orla Venn"));
    EXPECT_EQ(tag->album(), Text("Crossings"));
    EXPECT_EQ(tag->composer(), Text("Orla Venn"));
    EXPECT_EQ(tag->copyright(), Text("2011 Venn"));
    EXPECT_EQ(tag->recordedDate(), std::nullopt);   // the ID3 source has none
    EXPECT_EQ(tag->year(), std::nullopt);
    ASSERT_TRUE(tag->approxDuration());
    EXPECT_NEAR(tag->approxDuration()->doubleValue(), 1.152, 0.06);
}

TEST_F(ID3TagParserTest, TheInfoDictionaryGivesTrackAndTotal) {
    struct Case {
        const char* fixture;
        long long track, total;   // -1: none
    };
    // A single number serves as both track and total, so 4 becomes 4 of 4. A track of 0 counts as
    // none, while the total beside it is kept.
    for (const Case& c : {Case{"info-track-4-10.wav", 4, 10}, Case{"info-track-4.wav", 4, 4}, Case{"info-track-0-10.wav", -1, 10}}) {
        auto tag = parse(c.fixture, std::string("/var/mobile/Media/") + c.fixture);
        ASSERT_TRUE(tag) << c.fixture;
        EXPECT_EQ(integerOf(tag->trackNumber()), c.track) << c.fixture;
        EXPECT_EQ(integerOf(tag->totalTracks()), c.total) << c.fixture;
        EXPECT_EQ(tag->title(), Text("Chunk Title")) << c.fixture;
        EXPECT_EQ(tag->album(), Text("Chunk Album")) << c.fixture;
        EXPECT_EQ(tag->artist(), Text("Chunk Artist")) << c.fixture;
        EXPECT_EQ(tag->genre(), std::nullopt) << c.fixture;
        ASSERT_TRUE(tag->approxDuration()) << c.fixture;
        // Durations have single precision, and 0.1 has no exact binary form: widened to double it
        // reads about 0.1000000015. The comparison is therefore made in float.
        EXPECT_FLOAT_EQ(tag->approxDuration()->floatValue(), 0.1f) << c.fixture;
    }
}

TEST_F(ID3TagParserTest, AWavWithoutTagsGetsOnlyItsDuration) {
    auto tag = parse("tone.wav", "/var/mobile/Media/tone.wav");
    ASSERT_TRUE(tag);
    ASSERT_TRUE(tag->approxDuration());
    // 1.0 is exact in single precision too, so here the comparison can be made in double.
    EXPECT_DOUBLE_EQ(tag->approxDuration()->doubleValue(), 1.0);
    // A missing text is nullopt; an empty string in any of these eight fields would fail the test.
    for (const Text& text : {tag->title(), tag->album(), tag->artist(), tag->genre(), tag->composer(), tag->recordedDate(),
                             tag->copyright(), tag->year()})
        EXPECT_EQ(text, std::nullopt);
    EXPECT_FALSE(tag->trackNumber());
    EXPECT_FALSE(tag->totalTracks());
}

TEST_F(ID3TagParserTest, UnreadableFilesGiveARecordWithWhatTheSourcesGave) {
    // Each file fails in its own way: no bytes, bytes without structure, a folder, a cut-off file,
    // and three with damaged sizes. missing.mp3 of the table gets no line here, since its absence
    // is the case.
    device.write("/var/mobile/Media/empty.mp3", "");
    device.write("/var/mobile/Media/garbage.m4a", std::string(3000, '\x7e'));
    device.mkdirs("/var/mobile/Media/folder.mp3");
    device.copyIn(TestDevice::fixture("truncated.m4a"), "/var/mobile/Media/truncated.m4a");
    device.copyIn(TestDevice::fixture("bogus-id3-size.mp3"), "/var/mobile/Media/bogus.mp3");
    device.copyIn(TestDevice::fixture("bogus-chunk-size.wav"), "/var/mobile/Media/bogus.wav");
    device.copyIn(TestDevice::fixture("bogus-atom-size.m4a"), "/var/mobile/Media/bogus.m4a");
    struct Case {
        const char* path;
        Text title;
    };
    // Each of these paths gives a record, readable or not. The last three show that damage to a
    // file does not throw away a title that could still be read.
    for (const Case& c : {Case{"/var/mobile/Media/empty.mp3", std::nullopt}, Case{"/var/mobile/Media/garbage.m4a", std::nullopt},
                          Case{"/var/mobile/Media/folder.mp3", std::nullopt}, Case{"/var/mobile/Media/missing.mp3", std::nullopt},
                          Case{"/var/mobile/Media/truncated.m4a", std::nullopt},
                          Case{"/var/mobile/Media/bogus.mp3", Text("Night Ferry")},
                          Case{"/var/mobile/Media/bogus.wav", Text("Chunk Title")},
                          Case{"/var/mobile/Media/bogus.m4a", Text("Morning Tide")}}) {
        auto tag = parser->parseAudioFileForID3Tag(urlOf(c.path));
        ASSERT_TRUE(tag) << c.path;
        EXPECT_EQ(tag->title(), c.title) << c.path;
        // The duration is there, a number or not; its text never fails.
        ASSERT_TRUE(tag->approxDuration()) << c.path;
        // The duration may be NaN here, as it is for a missing file; the conversion turns that
        // into "0:00" and not into an empty text.
        std::string text = ID3TagParser::convertAudiofileDurationToString(tag->approxDuration());
        EXPECT_FALSE(text.empty()) << c.path;
    }
    // Only the missing URL gives no record; a URL to a missing file does give one.
    EXPECT_FALSE(parser->parseAudioFileForID3Tag(nullptr));
}

TEST_F(ID3TagParserTest, AHelperWithoutAListDelaysTheReadingOnlyBriefly) {
    device.copyIn(TestDevice::fixture("id3-tags.mp3"), "/var/mobile/Media/song.mp3");
    LogCapture log;
    // As in a search: the reading runs on a queue of its own, the main thread moves the clock.
    std::atomic<bool> done{false};
    // Plain variables are enough here: the queue writes them before it sets done, and the test
    // reads them only after the queue has finished.
    std::optional<std::string> firstTitle;
    // The waits start at -1 so that a reading that never ran cannot pass for a wait of 0.
    double firstWait = -1, secondWait = -1;
    bool secondParsed = false;
    auto queue = DispatchQueue::createSerial("fileSearch");
    queue->async([&] {
        // Replaces the helper from SetUp, whose list would spare the parser the wait under test.
        parser->setCoreDataHelper(makeHelper(false));
        auto url = urlOf("/var/mobile/Media/song.mp3");
        double start = Clock::shared().now();
        if (auto tag = parser->parseAudioFileForID3Tag(url)) firstTitle = tag->title();
        firstWait = Clock::shared().now() - start;
        start = Clock::shared().now();
        secondParsed = parser->parseAudioFileForID3Tag(url) != nullptr;
        secondWait = Clock::shared().now() - start;
        // Set last: the atomic store makes the results written above it visible to the thread that
        // sees true.
        done = true;
    });
    // Moves the clock in steps of one second, 20 at most, and stops as soon as the reading is
    // over.
    for (int i = 0; i < 20 && !done; ++i) NSRunLoop::main()->advanceClock(1.0);
    // On a serial queue this empty block runs only after the reading block has returned, so
    // nothing uses the locals captured by reference once the test leaves.
    queue->sync([] {});
    ASSERT_TRUE(done);
    EXPECT_EQ(firstTitle, Text("Night Ferry"));
    EXPECT_GE(firstWait, ID3TagParser::kHelperWaitLimit);
    // The clock moves a whole second at a time, so the reader may notice the limit up to one step
    // late; 1.5 leaves room for that.
    EXPECT_LE(firstWait, ID3TagParser::kHelperWaitLimit + 1.5);
    EXPECT_EQ(log.count("no fetched results controller"), 1u);
    // The parser does not wait for that helper again.
    EXPECT_TRUE(secondParsed);
    EXPECT_EQ(secondWait, 0);
    EXPECT_EQ(log.count("no fetched results controller"), 1u);
}

TEST_F(ID3TagParserTest, TheValueRuleTakesTheFirstItemWithAValue) {
    // The key is "KEY" for each item, which is also what the loop below looks up. Without a data
    // type the item has no attributes at all, which the rule treats differently from type 0.
    auto item = [](const std::string& space, id value, id dataType, const std::string& commonKey = "") {
        auto attributes = dataType ? NSDictionary::make({{"dataType", dataType}}) : nullptr;
        return std::make_shared<AVMetadataItem>("KEY", space, commonKey, value, attributes, nullptr);
    };
    auto bytes = NSData::make(std::vector<uint8_t>{0x00, 0x0e});
    struct Case {
        std::vector<id> items;
        std::string space;
        std::shared_ptr<NSString> expected;
    };
    // Text is returned as it is. Bytes with a data type, 0 or 21, become lower-case hexadecimal
    // with leading zeros, so 00 0e gives "000e"; without a type they give nothing. An empty text
    // is passed over when a later item has a value. In the last row the common key fits but the
    // item's own key space does not, so it is not found.
    const Case cases[] = {
        {{item(AVMetadataKeySpaceID3, NSStr("Text"), nullptr)}, AVMetadataKeySpaceID3, NSStr("Text")},
        {{item(AVMetadataKeySpaceiTunes, NSStr("Text"), NSNumber::make(1))}, AVMetadataKeySpaceiTunes, NSStr("Text")},
        {{item(AVMetadataKeySpaceiTunes, bytes, NSNumber::make(0))}, AVMetadataKeySpaceiTunes, NSStr("000e")},
        {{item(AVMetadataKeySpaceiTunes, bytes, NSNumber::make(21))}, AVMetadataKeySpaceiTunes, NSStr("000e")},
        {{item(AVMetadataKeySpaceID3, NSStr(""), nullptr), item(AVMetadataKeySpaceID3, NSStr("Second"), nullptr)},
         AVMetadataKeySpaceID3, NSStr("Second")},
        {{item(AVMetadataKeySpaceID3, NSStr(""), nullptr)}, AVMetadataKeySpaceID3, NSStr("")},   // the last value taken
        {{item(AVMetadataKeySpaceiTunes, bytes, nullptr)}, AVMetadataKeySpaceiTunes, nullptr},  // data read as text
        {{}, AVMetadataKeySpaceID3, nullptr},
        {{item("udta", NSStr("Elsewhere"), nullptr, AVMetadataCommonKeyTitle)}, AVMetadataKeySpaceCommon, nullptr},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The common key space is searched by its own key name; the other spaces by the key the
        // items were made with.
        std::string key = c.space == AVMetadataKeySpaceCommon ? AVMetadataCommonKeyTitle : "KEY";
        auto value = parser->getMetadataValueFromAssetArrayFromKeyInKeySpace(NSArray::make(c.items), key, c.space);
        // Null and empty are different results: case 5 expects an empty string and case 6 no
        // string at all. So presence is compared first and the text only after it.
        ASSERT_EQ(bool(value), bool(c.expected)) << "case " << i;
        if (value) {
            EXPECT_EQ(value->string(), c.expected->string()) << "case " << i;
        }
    }
}

TEST_F(ID3TagParserTest, GenresFromHexadecimalNumbers) {
    auto genres = parser->genreArray();
    ASSERT_EQ(genres->count(), 148u);
    // The name stands in the list twice, at the numbers 0x55 and 0x1f, so a name does not lead
    // back to one number.
    EXPECT_EQ(NSString::textOf(genres->objectAtIndex(84)), "Fusion");
    EXPECT_EQ(NSString::textOf(genres->objectAtIndex(30)), "Fusion");
    EXPECT_EQ(parser->genreArray().get(), genres.get());   // made once
    struct Case {
        std::shared_ptr<NSString> hex;
        const char* genre;   // nullptr: none
    };
    // The number counts from 1 while the array counts from 0: "000e" is 14 and gives index 13,
    // "Pop". "0094" is 148, the last entry, and "0095" is one too many. Prefix, capitals and
    // leading zeros make no difference. Text that is no number gives none, and sixteen f's must
    // not wrap round to a valid index.
    for (const Case& c : {Case{nullptr, nullptr}, Case{NSStr("000e"), "Pop"}, Case{NSStr("e"), "Pop"}, Case{NSStr("0x0E"), "Pop"},
                          Case{NSStr("0001"), "Blues"}, Case{NSStr("0094"), "Synthpop"}, Case{NSStr("0095"), nullptr},
                          Case{NSStr("0000"), nullptr}, Case{NSStr(""), nullptr}, Case{NSStr("zz"), nullptr},
                          Case{NSStr("ffffffffffffffff"), nullptr}}) {
        auto genre = parser->genreFromHexString(c.hex);
        // A null string needs a text of its own, because the failure message would otherwise call
        // string() on it.
        std::string shown = c.hex ? c.hex->string() : "(nil)";
        ASSERT_EQ(bool(genre), c.genre != nullptr) << shown;
        if (genre) {
            EXPECT_EQ(genre->string(), c.genre) << shown;
        }
    }
}

TEST(ID3TagParser, DurationTexts) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        const char* text;
    };
    // Seconds are rounded before they are split into minutes: 59.5 becomes 60 and shows "1:00",
    // 125.7 becomes 126 and shows "2:06". A length above zero shows at least one second, so 0.3
    // gives "0:01" although it rounds to 0. There are no hours: 3600 gives "60:00". Values that
    // are not finite or far too large give "0:00".
    for (const Case& c : {Case{0, "0:00"}, Case{0.3, "0:01"}, Case{0.5, "0:01"}, Case{59.4, "0:59"}, Case{59.5, "1:00"},
                          Case{119.5, "2:00"}, Case{125.7, "2:06"}, Case{3600, "60:00"}, Case{61, "1:01"}, Case{nan, "0:00"},
                          Case{inf, "0:00"}, Case{-inf, "0:00"}, Case{1e30, "0:00"}})
        EXPECT_EQ(ID3TagParser::convertAudiofileDurationToString(NSNumber::make(c.seconds)), c.text) << c.seconds;
    EXPECT_EQ(ID3TagParser::convertAudiofileDurationToString(nullptr), "0:00");
}

TEST(ID3TagParser, DurationsAreSinglePrecisionSeconds) {
    TestDevice device;
    device.copyIn(TestDevice::fixture("tone.wav"), "/var/mobile/Media/tone.wav");
    device.copyIn(TestDevice::fixture("id3-tags.mp3"), "/var/mobile/Media/song.mp3");
    EXPECT_DOUBLE_EQ(ID3TagParser::getAudiofileDuration(urlOf("/var/mobile/Media/tone.wav")), 1.0);
    double mp3 = ID3TagParser::getAudiofileDuration(urlOf("/var/mobile/Media/song.mp3"));
    // The round trip through float changes nothing only if the value already had single precision.
    // NaN equals nothing, itself included, so this also proves that a duration was read.
    EXPECT_EQ(mp3, static_cast<double>(static_cast<float>(mp3)));
    // Failure is NaN and not 0, so callers can tell an unread file from an empty one. Only isnan
    // can test for it.
    EXPECT_TRUE(std::isnan(ID3TagParser::getAudiofileDuration(nullptr)));
    EXPECT_TRUE(std::isnan(ID3TagParser::getAudiofileDuration(urlOf("/var/mobile/Media/missing.wav"))));
}

TEST(ID3TagParser, TheLastArtworkItemDecides) {
    struct Case {
        const char* systemVersion;
        const char* fixture;
        bool written;
        int r, g, b;
    };
    // The last item decides even when it yields no picture: the fourth row writes nothing and does
    // not fall back to an earlier item.
    for (const Case& c : {Case{"10.3.3", "itunes-two-artworks.m4a", true, 0, 0, 255},   // red JPEG, then blue PNG
                          Case{"10.3.3", "id3-tags.mp3", true, 0, 255, 0},              // yellow PNG, then green JPEG
                          Case{"7.1.2", "id3-tags.mp3", true, 0, 255, 0},               // pictures as dictionaries
                          Case{"10.3.3", "itunes-bad-last-artwork.m4a", false, 0, 0, 0},
                          Case{"10.3.3", "tone.wav", false, 0, 0, 0}}) {
        // The system version is fixed when the device is made, so each row needs a device of its
        // own.
        TestDevice device(c.systemVersion);
        std::string source = std::string("/var/mobile/Media/") + c.fixture;
        device.copyIn(TestDevice::fixture(c.fixture), source);
        // The destination folder has to exist beforehand; saving does not create it, as the next
        // test shows.
        device.mkdirs("/tmp/images");
        std::string destination = "/tmp/images/art.jpg";
        EXPECT_EQ(ID3TagParser::saveArtworksForFileAtPathToPathWithQuality(source, destination, 1.0), c.written) << c.fixture;
        // The return value and the file have to agree: after a no, nothing is left at the
        // destination.
        EXPECT_EQ(NSFileManager::defaultManager()->fileExistsAtPath(destination), c.written) << c.fixture;
        if (c.written) {
            EXPECT_TRUE(near(centreColour(device, destination), c.r, c.g, c.b)) << c.fixture << " " << c.systemVersion;
        }
    }
}

TEST(ID3TagParser, ArtworkQualityAndFailedWrites) {
    TestDevice device;
    device.copyIn(TestDevice::fixture("itunes-two-artworks.m4a"), "/var/mobile/Media/covers.m4a");
    device.mkdirs("/tmp/images");
    ASSERT_TRUE(ID3TagParser::saveArtworksForFileAtPathToPathWithQuality("/var/mobile/Media/covers.m4a", "/tmp/images/best.jpg", 1.0));
    ASSERT_TRUE(ID3TagParser::saveArtworksForFileAtPathToPathWithQuality("/var/mobile/Media/covers.m4a", "/tmp/images/low.jpg", 0.1));
    auto best = NSData::dataWithContentsOfFile("/tmp/images/best.jpg"), low = NSData::dataWithContentsOfFile("/tmp/images/low.jpg");
    ASSERT_TRUE(best && low);
    // The same picture at quality 0.1 must take fewer bytes, which shows that the quality reaches
    // the encoder.
    EXPECT_LT(low->length(), best->length());
    // FF D8 opens a JPEG file. The deciding picture of this fixture is a PNG, so it was encoded
    // anew and not copied.
    EXPECT_EQ(best->bytes()[0], 0xFF);
    EXPECT_EQ(best->bytes()[1], 0xD8);
    // Source and quality are those that worked above, so the missing folder alone accounts for the
    // failure. In the next line it is the source that is missing.
    EXPECT_FALSE(ID3TagParser::saveArtworksForFileAtPathToPathWithQuality("/var/mobile/Media/covers.m4a", "/tmp/no/such/folder/a.jpg", 1.0));
    EXPECT_FALSE(ID3TagParser::saveArtworksForFileAtPathToPathWithQuality("/var/mobile/Media/missing.m4a", "/tmp/images/x.jpg", 1.0));
}
