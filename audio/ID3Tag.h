#pragma once
// The tags of a found or queued file (entity "ID3Tag"); every field is optional. Texts are
// std::optional<std::string> (nullopt: no value), numbers NSNumber (nil: no value).
#include "NSManagedObject.h"

class AudioFile;
class QueuedAudioFile;

class ID3Tag : public NSManagedObject {
public:
#define VELMORA_TAG_TEXT(getter, setter)                                               \
    std::optional<std::string> getter() { return textForKey(#getter); }              \
    void setter(const std::optional<std::string>& value) { setTextForKey(value, #getter); }
#define VELMORA_TAG_NUMBER(getter, setter)                                             \
    std::shared_ptr<NSNumber> getter() { return numberForKey(#getter); }              \
    void setter(const std::shared_ptr<NSNumber>& value) { setNumberForKey(value, #getter); }

    VELMORA_TAG_TEXT(title, setTitle)
    VELMORA_TAG_TEXT(album, setAlbum)
    VELMORA_TAG_TEXT(artist, setArtist)
    VELMORA_TAG_TEXT(genre, setGenre)
    VELMORA_TAG_TEXT(year, setYear)
    VELMORA_TAG_NUMBER(approxDuration, setApproxDuration)   // seconds, fractional
    VELMORA_TAG_TEXT(artworkFile, setArtworkFile)           // URL text of a picked artwork image
    VELMORA_TAG_NUMBER(trackNumber, setTrackNumber)         // integer
    VELMORA_TAG_NUMBER(totalTracks, setTotalTracks)         // integer
    VELMORA_TAG_TEXT(composer, setComposer)
    VELMORA_TAG_TEXT(recordedDate, setRecordedDate)
    VELMORA_TAG_TEXT(copyright, setCopyright)
    VELMORA_TAG_NUMBER(tempo, setTempo)
    VELMORA_TAG_TEXT(keySignature, setKeySignature)
    VELMORA_TAG_TEXT(timeSignature, setTimeSignature)
    VELMORA_TAG_TEXT(lyricist, setLyricist)
    VELMORA_TAG_TEXT(comments, setComments)
    VELMORA_TAG_TEXT(sourceEncoder, setSourceEncoder)
    VELMORA_TAG_TEXT(encodingApplication, setEncodingApplication)
    VELMORA_TAG_NUMBER(bitRate, setBitRate)
    VELMORA_TAG_NUMBER(sourceBitRate, setSourceBitRate)
    VELMORA_TAG_TEXT(channelLayout, setChannelLayout)
    VELMORA_TAG_TEXT(isrc, setIsrc)
    VELMORA_TAG_TEXT(subtitle, setSubtitle)
#undef VELMORA_TAG_TEXT
#undef VELMORA_TAG_NUMBER

    // YES when the user removed a queued file's artwork (hand-written accessors).
    std::shared_ptr<NSNumber> noArtwork();
    void setNoArtwork(const std::shared_ptr<NSNumber>& value);

    // The file the tag belongs to (inverses of the files' id3tag).
    std::shared_ptr<AudioFile> audioFile();
    std::shared_ptr<QueuedAudioFile> queuedAudioFile();

    std::string className() const override { return "ID3Tag"; }
};
