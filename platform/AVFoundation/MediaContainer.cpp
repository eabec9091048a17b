/*
 * Classifies a media file by the signature at its start and locates its ID3v2 tag, without parsing
 * the media itself. kindOfFile tries fixed signatures first, then looks for a frame header past
 * any leading tag; id3Tag takes such a kind, which decides whether it looks at the start or walks
 * the file's chunks. Functions that read content check the path and open the file anew, so no
 * state is shared between calls. Failures come back as Unknown, no value or an empty vector.
 */
#include "MediaContainer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

class FileHandle {
public:
    // O_NONBLOCK keeps the opening from hanging if the path has become a FIFO since it was
    // checked.
    explicit FileHandle(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool ok() const { return fd_ >= 0; }
    // pread may deliver less than asked, so the loop goes on until the length is reached, the file
    // ends or an error occurs. Callers compare the count with what they need.
    size_t readAt(uint64_t offset, void* buffer, size_t length) const {
        size_t done = 0;
        while (done < length) {
            ssize_t n = ::pread(fd_, static_cast<char*>(buffer) + done, length - done, static_cast<off_t>(offset + done));
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        return done;
    }

private:
    int fd_;
};

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t le32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

// An MPEG audio frame header (layers I to III) or an ADTS header at p.
bool isMPEGAudioHeader(const uint8_t* p) {
    // After eleven sync bits, the reserved values of version, layer, bit rate and sampling rate
    // are ruled out. FF FB 90 passes, with version 3, layer 1, bit rate 9 and rate 0.
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    int version = (p[1] >> 3) & 3, layer = (p[1] >> 1) & 3;
    int bitrate = p[2] >> 4, rate = (p[2] >> 2) & 3;
    return version != 1 && layer != 0 && bitrate != 15 && rate != 3;
}
// The mask demands layer bits of zero, which isMPEGAudioHeader refuses, so no header matches both.
bool isADTSHeader(const uint8_t* p) { return p[0] == 0xFF && (p[1] & 0xF6) == 0xF0 && ((p[2] >> 2) & 0xF) < 13; }

// Walks the chunks of a RIFF (little-endian sizes) or IFF (big-endian) file from `offset` for
// one with an ID3 tag.
std::optional<MediaContainer::Range> findID3Chunk(const FileHandle& file, uint64_t size, bool bigEndian) {
    // The first chunk follows the 12 bytes of file id, size and form type. The count in the loop
    // bounds the walk through a file of tiny chunks.
    uint64_t offset = 12;
    for (int chunks = 0; chunks < 100000 && offset + 8 <= size; ++chunks) {
        uint8_t header[8];
        if (file.readAt(offset, header, 8) != 8) break;
        uint64_t length = bigEndian ? be32(header + 4) : le32(header + 4);
        if (!std::memcmp(header, "id3 ", 4) || !std::memcmp(header, "ID3 ", 4)) {
            // The chunk's own size and the tag's, as far as the file holds them.
            uint64_t available = size - (offset + 8);
            if (length < available) available = length;
            // A valid tag header can only shorten the range; otherwise the chunk's length stands.
            uint8_t tagHeader[10];
            if (available >= 10 && file.readAt(offset + 8, tagHeader, 10) == 10)
                if (auto tagSize = MediaContainer::id3TagSize(tagHeader, 10); tagSize && *tagSize < available) available = *tagSize;
            return MediaContainer::Range{offset + 8, available};
        }
        // Chunks are padded to an even length that their size field leaves out: one of 5 bytes at
        // offset 12 is followed by the next at 26.
        offset += 8 + length + (length & 1);
    }
    return std::nullopt;
}

}  // namespace

bool MediaContainer::isRegularFile(const std::string& hostPath, uint64_t* size) {
    struct stat st;
    if (::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (size) *size = static_cast<uint64_t>(st.st_size);
    return true;
}

std::optional<uint32_t> MediaContainer::id3TagSize(const uint8_t* p, size_t length) {
    if (!p || length < 10 || std::memcmp(p, "ID3", 3) != 0) return std::nullopt;
    if (p[3] < 2 || p[3] > 4 || p[4] == 0xFF) return std::nullopt;
    for (int i = 6; i < 10; ++i)
        if (p[i] & 0x80) return std::nullopt;
    // Each size byte carries seven bits: 00 00 02 01 is a body of 257, so the tag takes 267 bytes,
    // or 277 when a version 4 tag has a footer.
    uint32_t body = uint32_t(p[6]) << 21 | uint32_t(p[7]) << 14 | uint32_t(p[8]) << 7 | p[9];
    return 10 + body + ((p[3] == 4 && (p[5] & 0x10)) ? 10 : 0);
}

MediaContainer::Kind MediaContainer::kindOfFile(const std::string& hostPath) {
    uint64_t size = 0;
    if (!isRegularFile(hostPath, &size) || size < 4) return Kind::Unknown;
    FileHandle file(hostPath);
    if (!file.ok()) return Kind::Unknown;
    // Zeroed so that bytes a short read did not deliver cannot match a signature.
    uint8_t head[16] = {};
    size_t got = file.readAt(0, head, sizeof head);
    if (got >= 12 && !std::memcmp(head + 4, "ftyp", 4)) return Kind::MP4;
    if (got >= 12 && !std::memcmp(head, "RIFF", 4) && !std::memcmp(head + 8, "WAVE", 4)) return Kind::WAV;
    if (got >= 12 && !std::memcmp(head, "FORM", 4) && (!std::memcmp(head + 8, "AIFF", 4) || !std::memcmp(head + 8, "AIFC", 4)))
        return Kind::AIFF;
    if (!std::memcmp(head, "caff", 4)) return Kind::CAF;
    if (!std::memcmp(head, ".snd", 4)) return Kind::AU;
    if (got >= 8 && (!std::memcmp(head + 4, "moov", 4) || !std::memcmp(head + 4, "mdat", 4))) return Kind::MP4;

    // MPEG, ADTS and AC-3 streams, possibly after an ID3v2 tag. A file that starts with an ID3v2
    // tag is taken for MPEG audio unless another stream follows the tag.
    auto tag = id3TagSize(head, got);
    uint64_t start = tag ? *tag : 0;
    uint8_t sync[4] = {};
    // When the tag reaches the end of the file or beyond, no frame header can be read and the tag
    // alone decides.
    if (start + 4 > size || file.readAt(start, sync, 4) != 4) return tag ? Kind::MPEGAudio : Kind::Unknown;
    if (sync[0] == 0x0B && sync[1] == 0x77) return Kind::AC3;
    if (isADTSHeader(sync)) return Kind::ADTS;
    if (isMPEGAudioHeader(sync) || tag) return Kind::MPEGAudio;
    return Kind::Unknown;
}

std::optional<MediaContainer::Range> MediaContainer::id3Tag(const std::string& hostPath, Kind kind) {
    uint64_t size = 0;
    if (!isRegularFile(hostPath, &size)) return std::nullopt;
    FileHandle file(hostPath);
    if (!file.ok()) return std::nullopt;
    switch (kind) {
    case Kind::MPEGAudio:
    case Kind::ADTS:
    case Kind::AC3: {
        uint8_t head[10];
        if (file.readAt(0, head, 10) != 10) return std::nullopt;
        auto tagSize = id3TagSize(head, 10);
        if (!tagSize) return std::nullopt;
        // Cut to the file's size, since the header of a truncated file may promise more than is
        // there.
        return Range{0, *tagSize < size ? *tagSize : size};
    }
    case Kind::WAV: return findID3Chunk(file, size, false);
    case Kind::AIFF: return findID3Chunk(file, size, true);
    default: return std::nullopt;
    }
}

std::vector<uint8_t> MediaContainer::read(const std::string& hostPath, uint64_t offset, uint64_t length) {
    uint64_t size = 0;
    if (!isRegularFile(hostPath, &size) || offset >= size) return {};
    // Comparing with the remainder avoids overflow in offset + length, and limits the buffer to
    // what the file can fill.
    if (length > size - offset) length = size - offset;
    FileHandle file(hostPath);
    if (!file.ok()) return {};
    std::vector<uint8_t> bytes(length);
    // Shrinks the result to the bytes really read, down to none on an error.
    bytes.resize(file.readAt(offset, bytes.data(), bytes.size()));
    return bytes;
}
