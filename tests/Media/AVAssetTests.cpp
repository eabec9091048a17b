// Assets of real small files: the iTunes atoms and ID3 frames as items with their key spaces
// and data types, the common key space, tracks without attached pictures, and bad files.
#include <gtest/gtest.h>

#include <cmath>

#include "AVFoundation.h"
#include "Device.h"
#include "NSNumber.h"
#include "TestDevice.h"

namespace {

// Copies the fixture to the device first and then makes an asset for its device path, so the asset
// finds the file whenever it reads it.
std::shared_ptr<AVURLAsset> assetOf(const TestDevice& device, const std::string& fixture, const std::string& devicePath) {
    device.copyIn(TestDevice::fixture(fixture), devicePath);
    return AVURLAsset::URLAssetWithURLOptions(NSURL::URLWithSchemeHostPath("file", "localhost", devicePath), nullptr);
}

// Looks up one item and records a failure unless there is exactly one match. The check does not
// stop the test: with no match the result is null, so callers assert on it before use, and with
// several it is the first.
std::shared_ptr<AVMetadataItem> onlyItem(const std::shared_ptr<NSArray>& items, const std::string& key, const std::string& space) {
    auto found = AVMetadataItem::metadataItemsFromArrayWithKeyKeySpace(items, key, space);
    EXPECT_EQ(found->count(), 1u) << key;
    return found->count() ? cast<AVMetadataItem>(found->firstObject()) : nullptr;
}

// Answers -1 when the item has no attributes or no data type among them. Zero would not do for
// that, because it is a data type that real items carry, as the track number below shows.
long long dataTypeOf(const std::shared_ptr<AVMetadataItem>& item) {
    auto attributes = item->extraAttributes();
    auto type = attributes ? cast<NSNumber>(attributes->objectForKey("dataType")) : nullptr;
    return type ? type->longLongValue() : -1;
}

}  // namespace

TEST(AVAsset, iTunesAtomsKeepTheirDataTypesAndBytes) {
    TestDevice device;
    auto asset = assetOf(device, "itunes-tags.m4a", "/var/mobile/Media/song.m4a");
    auto formats = asset->availableMetadataFormats();
    ASSERT_EQ(formats->count(), 1u);
    EXPECT_EQ(NSString::textOf(formats->firstObject()), AVMetadataFormatiTunesMetadata);
    auto items = asset->metadataForFormat(AVMetadataFormatiTunesMetadata);
    // A format the file does not have gives an empty array and not null, so the count can be asked
    // for directly.
    EXPECT_TRUE(asset->metadataForFormat(AVMetadataFormatID3Metadata)->count() == 0);

    auto track = onlyItem(items, AVMetadataiTunesMetadataKeyTrackNumber, AVMetadataKeySpaceiTunes);
    ASSERT_TRUE(track);
    EXPECT_EQ(dataTypeOf(track), 0);
    ASSERT_TRUE(track->dataValue());
    // The bytes are kept as stored in the atom: big-endian 16-bit numbers in which 0003 is the
    // track and 000c, twelve, is the number of tracks. Callers have to take them apart themselves.
    EXPECT_EQ(track->dataValue()->hexadecimalString(), "00000003000c0000");
    // An item with data type 0 is binary, so it offers no text; code that wants the track number
    // must go to dataValue().
    EXPECT_FALSE(track->stringValue());

    auto genre = onlyItem(items, AVMetadataiTunesMetadataKeyPredefinedGenre, AVMetadataKeySpaceiTunes);
    ASSERT_TRUE(genre);
    EXPECT_EQ(dataTypeOf(genre), 0);
    // Two big-endian bytes, the number 14; the genre is not turned into a name.
    EXPECT_EQ(genre->dataValue()->hexadecimalString(), "000e");

    struct Text {
        const char* key;
        const char* common;
        const char* text;
    };
    // Each case gives the iTunes key, the common key for the same fact and the text. The names
    // need not match: the composer is found as the common creator, and the release date as the
    // creation date.
    for (const Text& t : {Text{AVMetadataiTunesMetadataKeySongName, AVMetadataCommonKeyTitle, "Morning Tide"},
                          Text{AVMetadataiTunesMetadataKeyArtist, AVMetadataCommonKeyArtist, "Lumen Quartet"},
                          Text{AVMetadataiTunesMetadataKeyAlbum, AVMetadataCommonKeyAlbumName, "Harbour Lights"},
                          Text{AVMetadataiTunesMetadataKeyComposer, AVMetadataCommonKeyCreator, "Ada Marsh"},
                          Text{AVMetadataiTunesMetadataKeyReleaseDate, AVMetadataCommonKeyCreationDate, "2014-05-02"},
                          Text{AVMetadataiTunesMetadataKeyCopyright, AVMetadataCommonKeyCopyrights, "2014 Lumen Records"}}) {
        auto item = onlyItem(items, t.key, AVMetadataKeySpaceiTunes);
        ASSERT_TRUE(item) << t.key;
        // Data type 1 marks UTF-8 text, which is why these items have a string value.
        EXPECT_EQ(dataTypeOf(item), 1) << t.key;
        ASSERT_TRUE(item->stringValue()) << t.key;
        EXPECT_EQ(item->stringValue()->string(), t.text);
        // The same item answers in the common key space, keeping its own key space.
        auto common = onlyItem(asset->commonMetadata(), t.common, AVMetadataKeySpaceCommon);
        ASSERT_TRUE(common) << t.common;
        // The pointers are compared, not the contents: both lists hold the same object, so what is
        // read from one holds for the other.
        EXPECT_EQ(common.get(), item.get());
        EXPECT_EQ(common->keySpace(), AVMetadataKeySpaceiTunes);
    }
    // The track number and the predefined genre have no common key.
    auto common = asset->commonMetadata();
    // Goes through the whole common list, since a lookup by common key could not show that an item
    // without one had slipped in.
    for (const id& object : *common) {
        auto item = cast<AVMetadataItem>(object);
        EXPECT_NE(item->key(), AVMetadataiTunesMetadataKeyTrackNumber);
        EXPECT_NE(item->key(), AVMetadataiTunesMetadataKeyPredefinedGenre);
    }
}

TEST(AVAsset, EveryCoverPictureIsAnItemWithItsImageType) {
    TestDevice device;
    auto asset = assetOf(device, "itunes-two-artworks.m4a", "/var/mobile/Media/covers.m4a");
    // Searching by the common artwork key works alike for iTunes and ID3 files, so the ID3 tests
    // below make the same query.
    auto artwork = AVMetadataItem::metadataItemsFromArrayWithKeyKeySpace(asset->commonMetadata(), AVMetadataCommonKeyArtwork,
                                                                         AVMetadataKeySpaceCommon);
    ASSERT_EQ(artwork->count(), 2u);
    auto first = cast<AVMetadataItem>(artwork->objectAtIndex(0)), second = cast<AVMetadataItem>(artwork->objectAtIndex(1));
    // 13 is the iTunes data type for JPEG and 14 the one for PNG. The items come in the order of
    // the pictures in the file.
    EXPECT_EQ(dataTypeOf(first), 13);
    EXPECT_EQ(dataTypeOf(second), 14);
    // The cast gives null for a value of another class, so these assertions protect the byte
    // access below.
    ASSERT_TRUE(cast<NSData>(first->value()));
    ASSERT_TRUE(cast<NSData>(second->value()));
    EXPECT_EQ(cast<NSData>(first->value())->bytes()[0], 0xFF);   // JPEG
    // The second byte is compared because a PNG starts with 0x89 and its letters follow from
    // there.
    EXPECT_EQ(cast<NSData>(second->value())->bytes()[1], 'P');   // PNG
}

TEST(AVAsset, ID3FramesAreTextItemsWithoutDataType) {
    TestDevice device;
    auto asset = assetOf(device, "id3-tags.mp3", "/var/mobile/Media/song.mp3");
    auto formats = asset->availableMetadataFormats();
    ASSERT_EQ(formats->count(), 1u);
    EXPECT_EQ(NSString::textOf(formats->firstObject()), AVMetadataFormatID3Metadata);
    auto items = asset->metadataForFormat(AVMetadataFormatID3Metadata);
    EXPECT_EQ(asset->metadataForFormat(AVMetadataFormatiTunesMetadata)->count(), 0u);

    // The track number is plain text here, "12/15", whereas the iTunes atom gives binary numbers.
    // Code that handles both formats has to tell them apart.
    const std::pair<const char*, const char*> texts[] = {
        {AVMetadataID3MetadataKeyTrackNumber, "12/15"},  {AVMetadataID3MetadataKeyTitleDescription, "Night Ferry"},
        {AVMetadataID3MetadataKeyLeadPerformer, "Orla Venn"}, {AVMetadataID3MetadataKeyAlbumTitle, "Crossings"},
        {AVMetadataID3MetadataKeyContentType, "Jazz"},   {AVMetadataID3MetadataKeyCopyright, "2011 Venn"},
    };
    for (const auto& [key, text] : texts) {
        auto item = onlyItem(items, key, AVMetadataKeySpaceID3);
        ASSERT_TRUE(item) << key;
        // ID3 items carry no data type, which dataTypeOf() reports as -1.
        EXPECT_EQ(dataTypeOf(item), -1) << key;
        ASSERT_TRUE(item->stringValue()) << key;
        EXPECT_EQ(item->stringValue()->string(), text);
    }
    auto pictures = AVMetadataItem::metadataItemsFromArrayWithKeyKeySpace(asset->commonMetadata(), AVMetadataCommonKeyArtwork,
                                                                          AVMetadataKeySpaceCommon);
    ASSERT_EQ(pictures->count(), 2u);
    for (const id& object : *pictures) {
        auto item = cast<AVMetadataItem>(object);
        EXPECT_EQ(item->keySpace(), AVMetadataKeySpaceID3);
        // On the default device the picture's value is the image data itself; the next test has
        // the other form.
        EXPECT_TRUE(cast<NSData>(item->value()));
    }
}

TEST(AVAsset, BeforeIOS8AnID3PictureIsADictionaryWithItsData) {
    // The system version decides the form of the value, so the device with the older version is
    // set up before the asset is made.
    TestDevice device("7.1.2");
    auto asset = assetOf(device, "id3-tags.mp3", "/var/mobile/Media/song.mp3");
    auto pictures = AVMetadataItem::metadataItemsFromArrayWithKeyKeySpace(asset->commonMetadata(), AVMetadataCommonKeyArtwork,
                                                                          AVMetadataKeySpaceCommon);
    ASSERT_EQ(pictures->count(), 2u);
    // The value is a dictionary here, so code that casts it straight to NSData gets null and
    // misses the picture. The image bytes are under "data" and their type is under "MIME".
    auto value = cast<NSDictionary>(cast<AVMetadataItem>(pictures->lastObject())->value());
    ASSERT_TRUE(value);
    auto data = cast<NSData>(value->objectForKey("data"));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->bytes()[0], 0xFF);
    EXPECT_EQ(NSString::textOf(value->objectForKey("MIME")), "image/jpeg");
}

TEST(AVAsset, AWavHasNoMetadataButItsDuration) {
    TestDevice device;
    auto asset = assetOf(device, "tone.wav", "/var/mobile/Media/tone.wav");
    EXPECT_EQ(asset->availableMetadataFormats()->count(), 0u);
    EXPECT_EQ(asset->commonMetadata()->count(), 0u);
    // Compared without a tolerance, unlike the compressed files in the next test: the length of
    // plain samples follows exactly from their number and rate.
    EXPECT_DOUBLE_EQ(CMTimeGetSeconds(asset->duration()), 1.0);
    EXPECT_EQ(asset->tracksWithMediaType(AVMediaTypeAudio)->count(), 1u);
}

TEST(AVAsset, AttachedPicturesAreNotVideoTracks) {
    TestDevice device;
    struct Case {
        const char* fixture;
        size_t video, audio;
        double seconds;
    };
    // The two files with covers expect no video track, although each holds pictures. Only
    // video.m4v has one, and audio-only.m4v shows that the extension does not decide it.
    for (const Case& c : {Case{"video.m4v", 1, 1, 0.4}, Case{"audio-only.m4v", 0, 1, 0.4},
                          Case{"itunes-two-artworks.m4a", 0, 1, 1.0}, Case{"id3-tags.mp3", 0, 1, 1.152}}) {
        auto asset = assetOf(device, c.fixture, std::string("/var/mobile/Media/") + c.fixture);
        EXPECT_EQ(asset->tracksWithMediaType(AVMediaTypeVideo)->count(), c.video) << c.fixture;
        EXPECT_EQ(asset->tracksWithMediaType(AVMediaTypeAudio)->count(), c.audio) << c.fixture;
        // Compressed audio is stored in whole frames, so a length may differ a little from the
        // nominal one; 0.06 seconds leaves room for that.
        EXPECT_NEAR(CMTimeGetSeconds(asset->duration()), c.seconds, 0.06) << c.fixture;
    }
}

TEST(AVAsset, UnreadableFilesHaveNothing) {
    TestDevice device;
    device.copyIn(TestDevice::fixture("truncated.m4a"), "/var/mobile/Media/truncated.m4a");
    device.write("/var/mobile/Media/empty.mp3", "");
    device.write("/var/mobile/Media/garbage.m4a", std::string(4096, '\x5a'));
    // A folder with an audio extension has to be handled like a bad file, not just a name that
    // does not exist.
    device.mkdirs("/var/mobile/Media/folder.mp3");
    for (const char* path : {"/var/mobile/Media/truncated.m4a", "/var/mobile/Media/empty.mp3", "/var/mobile/Media/garbage.m4a",
                             "/var/mobile/Media/folder.mp3", "/var/mobile/Media/missing.mp3"}) {
        // An asset is made for each of these paths, even the missing one. A caller therefore can't
        // tell a bad file from a null asset and has to look at the tracks or the duration.
        auto asset = AVURLAsset::URLAssetWithURLOptions(NSURL::URLWithSchemeHostPath("file", "localhost", path), nullptr);
        EXPECT_EQ(asset->tracks()->count(), 0u) << path;
        // The duration is not a number, and comparisons such as "less than" or "equal" with it are
        // false. Code that uses the duration has to test for this first.
        EXPECT_TRUE(std::isnan(CMTimeGetSeconds(asset->duration()))) << path;
        EXPECT_EQ(asset->commonMetadata()->count(), 0u) << path;
    }
    // A null URL is the case in which no asset is made at all.
    EXPECT_FALSE(AVURLAsset::URLAssetWithURLOptions(nullptr, nullptr));
}

TEST(AVAsset, DamagedTagsGiveWhatTheFileHolds) {
    TestDevice device;
    // An ID3 tag that claims 256 MiB in a file of a few kB: the frames the file holds are read;
    // the audio, inside the claimed tag, is not found.
    auto mp3 = assetOf(device, "bogus-id3-size.mp3", "/var/mobile/Media/bogus.mp3");
    auto title = onlyItem(mp3->metadataForFormat(AVMetadataFormatID3Metadata), AVMetadataID3MetadataKeyTitleDescription,
                          AVMetadataKeySpaceID3);
    ASSERT_TRUE(title && title->stringValue());
    EXPECT_EQ(title->stringValue()->string(), "Night Ferry");
    // Tags and tracks are found independently of each other: the title above is there although the
    // file gives no track and no duration.
    EXPECT_EQ(mp3->tracks()->count(), 0u);
    EXPECT_TRUE(std::isnan(CMTimeGetSeconds(mp3->duration())));

    // An item list that claims to be larger than its file: the items inside the file are read,
    // and the audio track is still there.
    auto m4a = assetOf(device, "bogus-atom-size.m4a", "/var/mobile/Media/bogus.m4a");
    auto song = onlyItem(m4a->metadataForFormat(AVMetadataFormatiTunesMetadata), AVMetadataiTunesMetadataKeySongName,
                          AVMetadataKeySpaceiTunes);
    ASSERT_TRUE(song && song->stringValue());
    EXPECT_EQ(song->stringValue()->string(), "Morning Tide");
    EXPECT_EQ(m4a->tracksWithMediaType(AVMediaTypeAudio)->count(), 1u);
}

TEST(AVMetadataItem, FiltersByKeyAndKeySpace) {
    // Builds items without a file. The key also serves as the value, and the third argument is the
    // common key the item answers to.
    auto item = [](const char* key, const char* space, const char* common) {
        return std::make_shared<AVMetadataItem>(key, space, common, NSStr(key), nullptr, nullptr);
    };
    // Two items share the common title key but come from different key spaces, and the last
    // element is a string, which the filter has to pass over.
    auto items = NSArray::make({item("TIT2", AVMetadataKeySpaceID3, AVMetadataCommonKeyTitle),
                                item(AVMetadataiTunesMetadataKeySongName, AVMetadataKeySpaceiTunes, AVMetadataCommonKeyTitle),
                                item("TRCK", AVMetadataKeySpaceID3, ""), NSStr("not an item")});
    struct Case {
        std::string key, space;
        size_t count;
    };
    // A key is compared within the space that is asked for. TIT2 is found in the ID3 space but not
    // in the iTunes space, and the common title key finds both title items. TRCK in the common
    // space finds nothing, because there an item's own key does not count.
    for (const Case& c : {Case{"TIT2", AVMetadataKeySpaceID3, 1}, Case{"TIT2", AVMetadataKeySpaceiTunes, 0},
                          Case{AVMetadataCommonKeyTitle, AVMetadataKeySpaceCommon, 2}, Case{"", AVMetadataKeySpaceCommon, 2},
                          Case{"", AVMetadataKeySpaceID3, 2}, Case{"TRCK", "", 1}, Case{"TRCK", AVMetadataKeySpaceCommon, 0}})
        EXPECT_EQ(AVMetadataItem::metadataItemsFromArrayWithKeyKeySpace(items, c.key, c.space)->count(), c.count)
            << c.key << " in " << c.space;
    // A null list is treated as an empty one, and the result is still an array that can be
    // counted.
    EXPECT_EQ(AVMetadataItem::metadataItemsFromArrayWithKeyKeySpace(nullptr, "TIT2", AVMetadataKeySpaceID3)->count(), 0u);
}
