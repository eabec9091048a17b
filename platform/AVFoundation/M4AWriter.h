#pragma once
// Writes one AAC stream into an M4A file (brand "M4A "), packet by packet: the packets go
// straight into the file's media data, and only what the index needs stays in memory (four
// bytes a packet for its size, a run of equal durations once, one offset per chunk of packets).
// The index (moov) follows the media data; an edit list takes the encoder's delay out, so that
// readers give the exact length of the audio.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class M4AWriter {
public:
    M4AWriter() = default;
    ~M4AWriter();
    M4AWriter(const M4AWriter&) = delete;
    M4AWriter& operator=(const M4AWriter&) = delete;

    // audioSpecificConfig: the encoder's extradata. False when the file cannot be written.
    bool open(const std::string& hostPath, int sampleRate, int channels, const std::vector<uint8_t>& audioSpecificConfig,
              int64_t bitRate);
    // One encoded packet lasting that many samples.
    bool writePacket(const uint8_t* data, size_t size, int64_t duration);
    // priming: samples of the encoder's delay at the start; validSamples: the audio's length.
    bool finish(int64_t priming, int64_t validSamples);

    static constexpr uint32_t kPacketsPerChunk = 64;

private:
    bool write(const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> movie(int64_t priming, int64_t validSamples) const;

    std::FILE* file_ = nullptr;
    bool ok_ = false;
    int rate_ = 0, channels_ = 0;
    int64_t bitRate_ = 0;
    std::vector<uint8_t> config_;
    uint64_t mdatStart_ = 0, position_ = 0;
    uint32_t maxPacket_ = 0;
    int64_t mediaSamples_ = 0;
    std::vector<uint32_t> sizes_;
    std::vector<std::pair<uint32_t, uint32_t>> durations_;   // runs: count, duration
    std::vector<uint64_t> chunks_;                           // offset of each chunk
};
