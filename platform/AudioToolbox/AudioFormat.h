#pragma once
// The audio format services: properties of formats given by a specifier. The ID3 tag size
// property reads the size of a whole ID3v2 tag from the tag's first bytes (at least ten); it
// fails for bytes that are not the header of an ID3v2 tag.
#include "CoreAudioTypes.h"

using AudioFormatPropertyID = UInt32;

constexpr AudioFormatPropertyID kAudioFormatProperty_ID3TagSize = FourCC("id3s");

constexpr OSStatus kAudioFormatUnspecifiedError = OSStatus(FourCC("what"));
constexpr OSStatus kAudioFormatUnsupportedPropertyError = OSStatus(FourCC("prop"));
constexpr OSStatus kAudioFormatBadPropertySizeError = OSStatus(FourCC("!siz"));
constexpr OSStatus kAudioFormatBadSpecifierSizeError = OSStatus(FourCC("!spc"));

// For kAudioFormatProperty_ID3TagSize the out-data is one UInt32.
OSStatus AudioFormatGetProperty(AudioFormatPropertyID property, UInt32 specifierSize, const void* specifier,
                                UInt32* ioPropertyDataSize, void* outPropertyData);
