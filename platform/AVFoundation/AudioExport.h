#pragma once
// Converts the audio of a media file into AAC in an M4A file (brand "M4A "), with libavformat,
// libavcodec and libswresample, a packet at a time: memory stays flat whatever the source's
// length. FFmpeg's own "aac" encoder at a fixed bit rate; the source's sample rate when AAC
// takes it, else 44.1 kHz; mono stays mono, every other layout becomes stereo. The file is
// written by M4AWriter, which keeps only the index in memory; the encoder's delay is written
// into the container, so that readers give the exact length back.
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

class AudioExport {
public:
    static constexpr int64_t kBitRate = 128000;         // bits per second, mono or stereo
    static constexpr int kFallbackSampleRate = 44100;

    // The part of the source to convert, in seconds; cut to the sample at the output's rate,
    // and ending at the source's end.
    struct Range {
        double start = 0;
        double duration = INFINITY;
    };
    enum class Outcome { Completed, Failed, Cancelled };
    struct Result {
        Outcome outcome = Outcome::Failed;
        std::string reason;   // why it failed
    };

    // Reads the host file source and writes the host file destination (created or truncated).
    // cancelled is asked between packets; a cancelled or failed conversion leaves the
    // destination incomplete: the caller removes it.
    static Result run(const std::string& source, const std::string& destination, Range range,
                      const std::function<bool()>& cancelled);
};
