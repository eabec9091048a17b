#pragma once
// Audio files and photos for tests, made in place, and what FFmpeg reads back from a written file.
#include <cstdint>
#include <string>

namespace MediaFiles {

// A 16-bit PCM WAV file of a sine tone (each channel its own frequency) at a host path.
void writeTone(const std::string& hostPath, double seconds, int sampleRate = 44100, int channels = 2,
               double frequency = 440);

// A JPEG photo of one colour at a host path (its folder must exist).
void writePhoto(const std::string& hostPath, int width = 1, int height = 1, uint8_t red = 200, uint8_t green = 10,
                uint8_t blue = 10);

struct ReadBack {
    bool readable = false;
    std::string majorBrand;   // of the "ftyp" box; "" for other files
    int audioStreams = 0;
    int otherStreams = 0;
    std::string codec;        // of the first audio stream ("aac", ...)
    int sampleRate = 0;
    int channels = 0;
    double seconds = 0;       // the first audio stream's duration as FFmpeg reads it
    double frameSeconds = 0;  // one frame of its codec
    double frequency = 0;     // the dominant frequency of its first channel, from zero crossings
};
ReadBack read(const std::string& hostPath);

}  // namespace MediaFiles
