/*
 * Opens audio files by their content and answers their properties. Opening records just the path,
 * the container kind and where the ID3v2 tag lies; no descriptor stays open, and the property
 * reads go back to the file by its path. Each handle that AudioFileOpenURL gives out is owned by
 * the caller until AudioFileClose deletes it. The size query and the tag read share one size
 * function, so a buffer sized by the first has room for the second.
 */
#include "AudioFileServices.h"

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "Device.h"
#include "MediaContainer.h"
#include "MediaProbe.h"
#include "NSString.h"

struct OpaqueAudioFileID {
    std::string hostPath;
    MediaContainer::Kind kind = MediaContainer::Kind::Unknown;
    // Empty when the file has no tag or one of length zero; the tag property is then unsupported.
    std::optional<MediaContainer::Range> id3;
};

namespace {

// Takes the first frame with that ID, as UTF-8; empty when the tag has none.
std::string frameText(TagLib::ID3v2::Tag& tag, const char* frameID) {
    const auto& frames = tag.frameListMap()[frameID];
    return frames.isEmpty() ? std::string() : frames.front()->toString().to8Bit(true);
}

// The texts of an ID3v2 tag under the info dictionary's keys.
void addTagTexts(const std::vector<uint8_t>& bytes, NSDictionary& info) {
    TagLib::ByteVector vector(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
    TagLib::ByteVectorStream stream(vector);
    // The tag's bytes alone are parsed as an MPEG file in memory, so a tag from a WAV or AIFF
    // chunk goes the same way. The false skips the audio properties, which these bytes could not
    // give.
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!file.isValid() || !file.hasID3v2Tag()) return;
    TagLib::ID3v2::Tag& tag = *file.ID3v2Tag();
    const std::pair<const char*, const char*> texts[] = {
        {kAFInfoDictionary_Title, "TIT2"},       {kAFInfoDictionary_Artist, "TPE1"},
        {kAFInfoDictionary_Album, "TALB"},       {kAFInfoDictionary_Genre, "TCON"},
        {kAFInfoDictionary_Composer, "TCOM"},    {kAFInfoDictionary_Copyright, "TCOP"},
        {kAFInfoDictionary_TrackNumber, "TRCK"}, {kAFInfoDictionary_RecordedDate, "TDRC"},
    };
    for (const auto& [key, frameID] : texts)
        if (std::string text = frameText(tag, frameID); !text.empty()) info.setObject(NSStr(text), key);
    // The year is the first part of the recording time (ID3v2.3's year frame reads as that).
    std::string recorded = frameText(tag, "TDRC");
    // "2009-05-12" gives the year "2009"; a text such as "May 2009" gives none, though it still
    // stands as the recorded date.
    if (recorded.size() >= 4 && std::all_of(recorded.begin(), recorded.begin() + 4, [](char c) { return c >= '0' && c <= '9'; }))
        info.setObject(NSStr(recorded.substr(0, 4)), kAFInfoDictionary_Year);
}

std::shared_ptr<NSDictionary> infoDictionary(const OpaqueAudioFileID& file) {
    auto info = NSDictionary::make();
    if (file.id3) addTagTexts(MediaContainer::read(file.hostPath, file.id3->offset, file.id3->length), *info);
    double seconds = CMTimeGetSeconds(MediaProbe::probe(file.hostPath, file.kind).duration);
    // CMTimeGetSeconds gives NaN or infinity for a time that is not numeric; the key is then left
    // out. A duration of 215.5 seconds is stored as "215.500".
    if (std::isfinite(seconds)) {
        char text[64];
        std::snprintf(text, sizeof text, "%.3f", seconds);
        info->setObject(NSStr(text), kAFInfoDictionary_ApproximateDurationInSeconds);
    }
    return info;
}

// Reads the optional without a check, so callers must first make sure that the file has a tag.
uint32_t id3PropertySize(const OpaqueAudioFileID& file) {
    return static_cast<uint32_t>(std::min<uint64_t>(file.id3->length, MediaContainer::kMaxID3TagSize));
}

}  // namespace

OSStatus AudioFileOpenURL(const std::shared_ptr<NSURL>& url, AudioFilePermissions permissions, AudioFileTypeID,
                          AudioFileID* outAudioFile) {
    if (!outAudioFile) return kAudio_ParamError;
    *outAudioFile = nullptr;
    if (!url || !url->isFileURL()) return kAudio_ParamError;
    if (permissions != kAudioFileReadPermission) return kAudioFilePermissionsError;
    std::string host = Device::shared().hostPath(url->path());
    if (!MediaContainer::isRegularFile(host)) {
        // Tells the two failures apart: a path that exists but is no regular file, such as a
        // directory, is invalid, while one that stat fails on counts as not found.
        struct stat st;
        return ::stat(host.c_str(), &st) == 0 ? kAudioFileInvalidFileError : kAudioFileFileNotFoundError;
    }
    auto kind = MediaContainer::kindOfFile(host);
    if (kind == MediaContainer::Kind::Unknown) return kAudioFileUnsupportedFileTypeError;
    auto file = new OpaqueAudioFileID{host, kind, MediaContainer::id3Tag(host, kind)};
    if (file->id3 && file->id3->length == 0) file->id3.reset();
    *outAudioFile = file;
    return noErr;
}

OSStatus AudioFileGetPropertyInfo(AudioFileID file, AudioFilePropertyID property, UInt32* outDataSize, UInt32* isWritable) {
    if (!file) return kAudioFileNotOpenError;
    // Set before the property is looked at, so it is 0 even when the call fails as unsupported.
    if (isWritable) *isWritable = 0;
    switch (property) {
    case kAudioFilePropertyID3Tag:
        if (!file->id3) return kAudioFileUnsupportedPropertyError;
        if (outDataSize) *outDataSize = id3PropertySize(*file);
        return noErr;
    case kAudioFilePropertyInfoDictionary:
        if (outDataSize) *outDataSize = sizeof(std::shared_ptr<NSDictionary>);
        return noErr;
    default: return kAudioFileUnsupportedPropertyError;
    }
}

OSStatus AudioFileGetProperty(AudioFileID file, AudioFilePropertyID property, UInt32* ioDataSize, void* outData) {
    if (!file) return kAudioFileNotOpenError;
    if (!ioDataSize || !outData) return kAudio_ParamError;
    switch (property) {
    case kAudioFilePropertyID3Tag: {
        if (!file->id3) return kAudioFileUnsupportedPropertyError;
        // A short buffer gets the start of the tag, not an error: with 10 bytes of room and a tag
        // of 4096, ten are read. That is enough for AudioFormatGetProperty to work out the whole
        // size.
        uint32_t room = std::min(*ioDataSize, id3PropertySize(*file));
        auto bytes = MediaContainer::read(file->hostPath, file->id3->offset, room);
        if (bytes.empty()) return kAudioFileInvalidFileError;
        std::memcpy(outData, bytes.data(), bytes.size());
        *ioDataSize = static_cast<UInt32>(bytes.size());
        return noErr;
    }
    case kAudioFilePropertyInfoDictionary: {
        // The result is assigned to the pointer at outData, which must therefore be a constructed
        // shared_ptr: the assignment releases whatever it held before.
        if (*ioDataSize < sizeof(std::shared_ptr<NSDictionary>)) return kAudioFileBadPropertySizeError;
        *static_cast<std::shared_ptr<NSDictionary>*>(outData) = infoDictionary(*file);
        *ioDataSize = sizeof(std::shared_ptr<NSDictionary>);
        return noErr;
    }
    default: return kAudioFileUnsupportedPropertyError;
    }
}

OSStatus AudioFileClose(AudioFileID file) {
    if (!file) return kAudioFileNotOpenError;
    delete file;
    return noErr;
}
