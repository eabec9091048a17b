/*
 * Answers the size of an ID3v2 tag, checking the property, the specifier and the output room in
 * that order; the outputs are written on success alone.
 */
#include "AudioFormat.h"

#include <cstring>

#include "MediaContainer.h"

OSStatus AudioFormatGetProperty(AudioFormatPropertyID property, UInt32 specifierSize, const void* specifier,
                                UInt32* ioPropertyDataSize, void* outPropertyData) {
    if (property != kAudioFormatProperty_ID3TagSize) return kAudioFormatUnsupportedPropertyError;
    if (!specifier || specifierSize < 10) return kAudioFormatBadSpecifierSizeError;
    if (!ioPropertyDataSize || !outPropertyData || *ioPropertyDataSize < sizeof(UInt32)) return kAudioFormatBadPropertySizeError;
    auto size = MediaContainer::id3TagSize(static_cast<const uint8_t*>(specifier), specifierSize);
    if (!size) return kAudioFormatUnspecifiedError;
    UInt32 value = *size;
    // Copied as bytes, so outPropertyData need not be aligned for a UInt32.
    std::memcpy(outPropertyData, &value, sizeof value);
    *ioPropertyDataSize = sizeof value;
    return noErr;
}
