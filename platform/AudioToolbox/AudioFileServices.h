#pragma once
// The audio file services: audio files opened for reading. A file is recognised by its
// content: MPEG audio, ADTS, AC-3, MP4, WAV, AIFF, CAF and AU files open; anything else fails.
//
// Properties:
// - kAudioFilePropertyID3Tag: the bytes of the file's ID3v2 tag (at the start of MPEG, ADTS and
//   AC-3 streams, in the "id3 " chunk of WAV and AIFF files), as far as the file holds them.
//   Files without one do not have the property.
// - kAudioFilePropertyInfoDictionary: a dictionary of texts under the kAFInfoDictionary keys,
//   from the file's ID3 tag and its duration. The out-data is a std::shared_ptr<NSDictionary>
//   (the size is sizeof(std::shared_ptr<NSDictionary>)); the caller releases it by resetting it.
#include <memory>

#include "CoreAudioTypes.h"
#include "NSDictionary.h"
#include "NSURL.h"

struct OpaqueAudioFileID;
using AudioFileID = OpaqueAudioFileID*;
using AudioFileTypeID = UInt32;
using AudioFilePropertyID = UInt32;

enum AudioFilePermissions : int8_t { kAudioFileReadPermission = 1, kAudioFileWritePermission = 2, kAudioFileReadWritePermission = 3 };

constexpr AudioFilePropertyID kAudioFilePropertyID3Tag = FourCC("id3t");
constexpr AudioFilePropertyID kAudioFilePropertyInfoDictionary = FourCC("info");

constexpr OSStatus kAudioFileUnspecifiedError = OSStatus(FourCC("wht?"));
constexpr OSStatus kAudioFileUnsupportedFileTypeError = OSStatus(FourCC("typ?"));
constexpr OSStatus kAudioFileUnsupportedPropertyError = OSStatus(FourCC("pty?"));
constexpr OSStatus kAudioFileBadPropertySizeError = OSStatus(FourCC("!siz"));
constexpr OSStatus kAudioFilePermissionsError = OSStatus(FourCC("prm?"));
constexpr OSStatus kAudioFileInvalidFileError = OSStatus(FourCC("dta?"));
constexpr OSStatus kAudioFileNotOpenError = -38;
constexpr OSStatus kAudioFileFileNotFoundError = kAudio_FileNotFoundError;

// Keys of the info dictionary.
inline const char* const kAFInfoDictionary_Artist = "artist";
inline const char* const kAFInfoDictionary_Album = "album";
inline const char* const kAFInfoDictionary_TrackNumber = "track number";
inline const char* const kAFInfoDictionary_Year = "year";
inline const char* const kAFInfoDictionary_Composer = "composer";
inline const char* const kAFInfoDictionary_Genre = "genre";
inline const char* const kAFInfoDictionary_Title = "title";
inline const char* const kAFInfoDictionary_RecordedDate = "recorded date";
inline const char* const kAFInfoDictionary_Copyright = "copyright";
inline const char* const kAFInfoDictionary_ApproximateDurationInSeconds = "approximate duration in seconds";

// Opens a file URL of the device for reading; only kAudioFileReadPermission is granted.
OSStatus AudioFileOpenURL(const std::shared_ptr<NSURL>& url, AudioFilePermissions permissions, AudioFileTypeID typeHint,
                          AudioFileID* outAudioFile);
OSStatus AudioFileGetPropertyInfo(AudioFileID file, AudioFilePropertyID property, UInt32* outDataSize, UInt32* isWritable);
// ioDataSize: in, the room at outData; out, the bytes written.
OSStatus AudioFileGetProperty(AudioFileID file, AudioFilePropertyID property, UInt32* ioDataSize, void* outData);
OSStatus AudioFileClose(AudioFileID file);
