#pragma once
// Audio that a browser cannot play (AIFF, CAF, AU, AC3, Apple Lossless) decoded by FFmpeg into
// a WAV file in memory, for the front end to play what the app plays. Nothing is written to
// disk.
#include <optional>
#include <string>

class MediaTranscoder {
public:
    // Whether the file's audio is in a container or codec that browsers do not play.
    static bool browserCannotPlay(const std::string& hostPath);
    // The file's first audio stream as 16-bit PCM WAV (its rate, at most two channels), at most
    // kMaxSeconds long; nothing when it cannot be decoded.
    static std::optional<std::string> wavOf(const std::string& hostPath);

    static constexpr double kMaxSeconds = 30 * 60;
};
