// The audio file services: opening files, the ID3 tag property and its size, the info
// dictionary, and files that are not what they claim.
#include <gtest/gtest.h>

#include <vector>

#include "AudioToolbox.h"
#include "NSString.h"
#include "TestDevice.h"

namespace {

std::shared_ptr<NSURL> urlOf(const std::string& devicePath) { return NSURL::URLWithSchemeHostPath("file", "localhost", devicePath); }

// Reads the ID3 tag property; empty when the file has none.
std::vector<uint8_t> id3TagOf(AudioFileID file) {
    // Asks for the size first and then for the bytes. The size serves both ways in the second
    // call: it goes in as the room in the buffer and comes back as the number of bytes written,
    // hence the final resize. A tag of size zero is answered before the read, so no empty buffer
    // is passed on.
    UInt32 size = 0;
    if (AudioFileGetPropertyInfo(file, kAudioFilePropertyID3Tag, &size, nullptr) != noErr) return {};
    std::vector<uint8_t> bytes(size);
    if (size == 0 || AudioFileGetProperty(file, kAudioFilePropertyID3Tag, &size, bytes.data()) != noErr) return {};
    bytes.resize(size);
    return bytes;
}

std::shared_ptr<NSDictionary> infoOf(AudioFileID file) {
    // The property is delivered as an object, so the buffer is the pointer variable itself and the
    // size is that of the pointer, not of the dictionary's contents. If the call fails, the
    // failure is recorded and the pointer stays null unless the call has set it.
    std::shared_ptr<NSDictionary> info;
    UInt32 size = sizeof info;
    EXPECT_EQ(AudioFileGetProperty(file, kAudioFilePropertyInfoDictionary, &size, &info), noErr);
    return info;
}

}  // namespace

TEST(AudioFile, AWavWithAnID3ChunkGivesItsTagAndInfoDictionary) {
    TestDevice device;
    struct Case {
        const char* fixture;
        const char* track;
    };
    // The track text has to arrive as it was written: "4" gains no total, and "0/10" is not
    // dropped for its zero.
    for (const Case& c : {Case{"info-track-4-10.wav", "4/10"}, Case{"info-track-4.wav", "4"}, Case{"info-track-0-10.wav", "0/10"}}) {
        std::string path = std::string("/var/mobile/Media/") + c.fixture;
        device.copyIn(TestDevice::fixture(c.fixture), path);
        AudioFileID file = nullptr;
        ASSERT_EQ(AudioFileOpenURL(urlOf(path), kAudioFileReadPermission, 0, &file), noErr) << c.fixture;
        auto tag = id3TagOf(file);
        // An ID3v2 header is ten bytes long, and the size query below needs all of it.
        ASSERT_GE(tag.size(), 10u) << c.fixture;
        UInt32 tagSize = 0, sizeOfSize = sizeof tagSize;
        ASSERT_EQ(AudioFormatGetProperty(kAudioFormatProperty_ID3TagSize, UInt32(tag.size()), tag.data(), &sizeOfSize, &tagSize), noErr);
        // The size computed from the tag's own header agrees with the number of bytes the file
        // gave, so the tag is complete and nothing from the surrounding chunk follows it.
        EXPECT_EQ(tagSize, tag.size()) << c.fixture;

        auto info = infoOf(file);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->stringForKey(kAFInfoDictionary_TrackNumber), c.track);
        EXPECT_EQ(info->stringForKey(kAFInfoDictionary_Title), "Chunk Title");
        EXPECT_EQ(info->stringForKey(kAFInfoDictionary_Album), "Chunk Album");
        EXPECT_EQ(info->stringForKey(kAFInfoDictionary_Artist), "Chunk Artist");
        // The duration is text with three decimals, not a number object, so callers have to parse
        // it.
        EXPECT_EQ(info->stringForKey(kAFInfoDictionary_ApproximateDurationInSeconds), "0.100");
        // A fact the file does not hold has no entry at all, instead of one with an empty text.
        EXPECT_FALSE(info->objectForKey(kAFInfoDictionary_Genre));
        EXPECT_EQ(AudioFileClose(file), noErr);
    }
}

TEST(AudioFile, AnMP3GivesItsWholeTag) {
    TestDevice device;
    device.copyIn(TestDevice::fixture("id3-tags.mp3"), "/var/mobile/Media/song.mp3");
    AudioFileID file = nullptr;
    ASSERT_EQ(AudioFileOpenURL(urlOf("/var/mobile/Media/song.mp3"), kAudioFileReadPermission, 0, &file), noErr);
    auto tag = id3TagOf(file);
    // Makes sure the three bytes compared next exist.
    ASSERT_GE(tag.size(), 10u);
    EXPECT_EQ(std::string(tag.begin(), tag.begin() + 3), "ID3");
    auto info = infoOf(file);
    EXPECT_EQ(info->stringForKey(kAFInfoDictionary_TrackNumber), "12/15");
    // The dictionary uses the same keys for an MP3 as for a WAV, so callers need not know which
    // kind of file they have opened.
    EXPECT_EQ(info->stringForKey(kAFInfoDictionary_Genre), "Jazz");
    EXPECT_EQ(info->stringForKey(kAFInfoDictionary_Year), "2011");
    EXPECT_EQ(info->stringForKey(kAFInfoDictionary_RecordedDate), "2011");
    EXPECT_EQ(info->stringForKey(kAFInfoDictionary_Composer), "Orla Venn");
    EXPECT_EQ(info->stringForKey(kAFInfoDictionary_Copyright), "2011 Venn");
    AudioFileClose(file);
}

TEST(AudioFile, FilesWithoutAnID3TagHaveNoTagProperty) {
    TestDevice device;
    for (const char* fixture : {"tone.wav", "itunes-tags.m4a"}) {
        std::string path = std::string("/var/mobile/Media/") + fixture;
        device.copyIn(TestDevice::fixture(fixture), path);
        AudioFileID file = nullptr;
        ASSERT_EQ(AudioFileOpenURL(urlOf(path), kAudioFileReadPermission, 0, &file), noErr) << fixture;
        UInt32 size = 0;
        // A missing tag is an error status and not a success with size zero; id3TagOf() turns it
        // into an empty result. The file is still good for other properties, as the info
        // dictionary shows.
        EXPECT_EQ(AudioFileGetPropertyInfo(file, kAudioFilePropertyID3Tag, &size, nullptr), kAudioFileUnsupportedPropertyError);
        EXPECT_TRUE(infoOf(file)->objectForKey(kAFInfoDictionary_ApproximateDurationInSeconds)) << fixture;
        AudioFileClose(file);
    }
}

TEST(AudioFile, HugeDeclaredTagsAreReadOnlyAsFarAsTheFileGoes) {
    TestDevice device;
    for (const char* fixture : {"bogus-id3-size.mp3", "bogus-chunk-size.wav"}) {
        std::string path = std::string("/var/mobile/Media/") + fixture;
        device.copyIn(TestDevice::fixture(fixture), path);
        AudioFileID file = nullptr;
        ASSERT_EQ(AudioFileOpenURL(urlOf(path), kAudioFileReadPermission, 0, &file), noErr) << fixture;
        UInt32 size = 0;
        ASSERT_EQ(AudioFileGetPropertyInfo(file, kAudioFilePropertyID3Tag, &size, nullptr), noErr) << fixture;
        // Callers allocate as many bytes as this call reports, as id3TagOf() does. The reported
        // size must therefore be limited by the file and not taken from the header, which may
        // claim hundreds of megabytes.
        EXPECT_LT(size, 20000u) << fixture;
        EXPECT_FALSE(id3TagOf(file).empty()) << fixture;
        EXPECT_TRUE(infoOf(file)) << fixture;
        AudioFileClose(file);
    }
}

TEST(AudioFile, OpeningFailsForWhatIsNoAudioFile) {
    TestDevice device;
    device.write("/var/mobile/Media/empty.mp3", "");
    device.write("/var/mobile/Media/garbage.mp3", std::string(2048, '\x11'));
    device.copyIn(TestDevice::fixture("truncated.m4a"), "/var/mobile/Media/truncated.m4a");
    device.mkdirs("/var/mobile/Media/folder.mp3");
    struct Case {
        std::shared_ptr<NSURL> url;
        OSStatus status;
    };
    // The status tells the causes apart: contents that are not recognised give an unsupported
    // type, a folder is an invalid file and a missing path is not found. A URL that is not a file
    // URL is a parameter error, just like null, and is refused without looking for a file.
    for (const Case& c : {Case{urlOf("/var/mobile/Media/empty.mp3"), kAudioFileUnsupportedFileTypeError},
                          Case{urlOf("/var/mobile/Media/garbage.mp3"), kAudioFileUnsupportedFileTypeError},
                          Case{urlOf("/var/mobile/Media/folder.mp3"), kAudioFileInvalidFileError},
                          Case{urlOf("/var/mobile/Media/missing.mp3"), kAudioFileFileNotFoundError},
                          Case{NSURL::URLWithString("http://example.com/a.mp3"), kAudio_ParamError},
                          Case{nullptr, kAudio_ParamError}}) {
        // Starts as a pointer that is not null and is not a real handle, so the check below proves
        // that a failed open sets the handle to null instead of leaving it alone.
        AudioFileID file = reinterpret_cast<AudioFileID>(&device);
        EXPECT_EQ(AudioFileOpenURL(c.url, kAudioFileReadPermission, 0, &file), c.status) << NSString::textOf(c.url);
        EXPECT_EQ(file, nullptr);
    }
    // A truncated MP4 still opens (its header is there); its properties are what it holds.
    AudioFileID file = nullptr;
    ASSERT_EQ(AudioFileOpenURL(urlOf("/var/mobile/Media/truncated.m4a"), kAudioFileReadPermission, 0, &file), noErr);
    EXPECT_TRUE(infoOf(file));
    AudioFileClose(file);
    // Closing a null handle is answered with an error status, so it can be told from a successful
    // close.
    EXPECT_EQ(AudioFileClose(nullptr), kAudioFileNotOpenError);
}

TEST(AudioFormat, TheID3TagSizeComesFromARealTagHeaderOnly) {
    struct Case {
        std::vector<uint8_t> bytes;
        OSStatus status;
        UInt32 size;
    };
    // Each size byte counts seven bits. 0x02 and 0x01 are 2 * 128 + 1 = 257, plus 10 for the
    // header; four times 0x7f is 0x0FFFFFFF, the largest size, and still fits 32 bits with the
    // header added. Flag 0x10 announces a footer of ten more bytes, giving 25. A size byte with
    // its top bit set, version 9 and other letters are no tag header, and four bytes are too few
    // to hold one.
    for (const Case& c : {Case{{'I', 'D', '3', 4, 0, 0, 0, 0, 0x02, 0x01}, noErr, 10 + 257},
                          Case{{'I', 'D', '3', 3, 0, 0, 0x7f, 0x7f, 0x7f, 0x7f}, noErr, 10 + 0x0FFFFFFF},
                          Case{{'I', 'D', '3', 4, 0, 0x10, 0, 0, 0, 0x05}, noErr, 10 + 5 + 10},   // with a footer
                          Case{{'I', 'D', '3', 4, 0, 0, 0x80, 0, 0, 0}, kAudioFormatUnspecifiedError, 0},
                          Case{{'I', 'D', '3', 9, 0, 0, 0, 0, 0, 0}, kAudioFormatUnspecifiedError, 0},
                          Case{{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A'}, kAudioFormatUnspecifiedError, 0},
                          Case{{'I', 'D', '3', 4}, kAudioFormatBadSpecifierSizeError, 0}}) {
        // The size starts at zero and is expected to be zero after the failing cases, so a refused
        // header must not leave a partial result behind.
        UInt32 size = 0, room = sizeof size;
        EXPECT_EQ(AudioFormatGetProperty(kAudioFormatProperty_ID3TagSize, UInt32(c.bytes.size()), c.bytes.data(), &room, &size),
                  c.status);
        EXPECT_EQ(size, c.size);
    }
}
