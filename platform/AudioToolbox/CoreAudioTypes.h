#pragma once
// The status codes and integer types that the audio services use.
#include <cstdint>

using OSStatus = int32_t;
using UInt32 = uint32_t;

constexpr UInt32 FourCC(const char (&code)[5]) {
    return UInt32(uint8_t(code[0])) << 24 | UInt32(uint8_t(code[1])) << 16 | UInt32(uint8_t(code[2])) << 8 | uint8_t(code[3]);
}

constexpr OSStatus noErr = 0;
constexpr OSStatus kAudio_ParamError = -50;
constexpr OSStatus kAudio_FileNotFoundError = -43;
