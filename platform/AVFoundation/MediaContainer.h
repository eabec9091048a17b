#pragma once
// What kind of media file a host file is, read from its first bytes, and where its ID3v2 tag
// lies: at the start of MPEG and ADTS streams, in an "id3 " chunk of WAV and AIFF files. Every
// read is bounded by the file's size; nothing but regular files is opened.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class MediaContainer {
public:
    enum class Kind { Unknown, MPEGAudio, ADTS, MP4, WAV, AIFF, CAF, AC3, AU };
    struct Range {
        uint64_t offset = 0;
        uint64_t length = 0;   // the part of the tag that the file holds
    };

    static bool isRegularFile(const std::string& hostPath, uint64_t* size = nullptr);
    static Kind kindOfFile(const std::string& hostPath);
    static std::optional<Range> id3Tag(const std::string& hostPath, Kind kind);
    // At most `length` bytes from `offset`; fewer at the end of the file, none on an error.
    static std::vector<uint8_t> read(const std::string& hostPath, uint64_t offset, uint64_t length);
    // The size of an ID3v2 tag from its first ten bytes (header, body and footer); nullopt when
    // the bytes are not the header of an ID3v2 tag.
    static std::optional<uint32_t> id3TagSize(const uint8_t* bytes, size_t length);

    // ID3v2 tags are at most 256 MiB by their header's field.
    static constexpr uint64_t kMaxID3TagSize = 10 + (1u << 28) + 10;
};
