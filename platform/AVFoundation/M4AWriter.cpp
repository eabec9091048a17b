/*
 * Lays out an M4A file front to back: open writes the brand box and a media data header,
 * writePacket appends payload and notes sizes, durations and chunk offsets, and finish appends the
 * index built by movie, then seeks back to fill in the media data's size. The calls must come in
 * that order, since the index describes what is already written. position_ is the file offset that
 * chunk offsets are taken from, and ok_ goes false on the first failed write, after which later
 * calls write nothing.
 */
#include "M4AWriter.h"

#include <sys/types.h>

#include <cstring>

namespace {

// A box under construction: its bytes, big-endian fields, and nested boxes. A box may end in a
// tail of bytes that are not held here but written after it (the packet sizes); such a box is
// the last of its parent, whose size counts the tail too.
class Box {
public:
    // The first four bytes hold the place of the size, which bytes() fills in. With a version from
    // 0 up, one more word follows: the version in its top byte, the flags below.
    explicit Box(const char* type, int version = -1, uint32_t flags = 0) {
        u32(0);
        bytes_.insert(bytes_.end(), type, type + 4);
        if (version >= 0) u32(uint32_t(version) << 24 | flags);
    }
    Box& u8(uint8_t v) {
        bytes_.push_back(v);
        return *this;
    }
    Box& u16(uint16_t v) { return u8(uint8_t(v >> 8)).u8(uint8_t(v)); }
    Box& u32(uint32_t v) { return u16(uint16_t(v >> 16)).u16(uint16_t(v)); }
    Box& u64(uint64_t v) { return u32(uint32_t(v >> 32)).u32(uint32_t(v)); }
    Box& raw(const void* data, size_t size) {
        auto p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
        return *this;
    }
    Box& zeros(size_t count) {
        bytes_.insert(bytes_.end(), count, 0);
        return *this;
    }
    // The child is copied with its size already fixed, so it must be complete before it is added.
    Box& add(const Box& child) {
        auto bytes = child.bytes();
        tail_ += child.tail_;
        return raw(bytes.data(), bytes.size());
    }
    Box& tail(uint64_t bytes) {
        tail_ += bytes;
        return *this;
    }
    // The identity matrix of the movie and track headers.
    Box& matrix() {
        for (uint32_t v : {0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u}) u32(v);
        return *this;
    }
    // The declared size counts the tail, though the tail is not in the result: the size table of 3
    // packets returns 20 bytes and declares 32.
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out = bytes_;
        uint32_t size = uint32_t(out.size() + tail_);
        out[0] = uint8_t(size >> 24), out[1] = uint8_t(size >> 16), out[2] = uint8_t(size >> 8), out[3] = uint8_t(size);
        return out;
    }

private:
    std::vector<uint8_t> bytes_;
    uint64_t tail_ = 0;
};

// An MPEG-4 descriptor: tag, then its length in the four-byte form.
std::vector<uint8_t> descriptor(uint8_t tag, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out{tag};
    uint32_t n = uint32_t(body.size());
    // Seven bits a byte, the top bit set on all but the last: a body of 300 bytes gives 80 80 82
    // 2C.
    out.push_back(uint8_t(0x80 | ((n >> 21) & 0x7F)));
    out.push_back(uint8_t(0x80 | ((n >> 14) & 0x7F)));
    out.push_back(uint8_t(0x80 | ((n >> 7) & 0x7F)));
    out.push_back(uint8_t(n & 0x7F));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

}  // namespace

M4AWriter::~M4AWriter() {
    if (file_) std::fclose(file_);
}

bool M4AWriter::write(const std::vector<uint8_t>& bytes) {
    if (!ok_) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) ok_ = false;
    position_ += bytes.size();
    return ok_;
}

bool M4AWriter::open(const std::string& hostPath, int sampleRate, int channels, const std::vector<uint8_t>& audioSpecificConfig,
                     int64_t bitRate) {
    file_ = std::fopen(hostPath.c_str(), "wb");
    if (!file_) return false;
    ok_ = true;
    rate_ = sampleRate, channels_ = channels, bitRate_ = bitRate, config_ = audioSpecificConfig;
    Box ftyp("ftyp");
    ftyp.raw("M4A ", 4).u32(0x200).raw("M4A ", 4).raw("isom", 4).raw("iso2", 4).raw("mp41", 4);
    write(ftyp.bytes());
    // The media data's header in the 64-bit form; its size is set when the file is finished.
    mdatStart_ = position_;
    // A 32-bit size of 1 tells readers that the real size is in the eight bytes after the type, at
    // mdatStart_ + 8.
    std::vector<uint8_t> header{0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 0, 0, 0, 0, 0};
    return write(header);
}

bool M4AWriter::writePacket(const uint8_t* data, size_t size, int64_t duration) {
    // The index holds sizes and durations in 32 bits. A packet refused for its range leaves ok_
    // set and the file untouched.
    if (!ok_ || size > UINT32_MAX || duration < 0 || duration > UINT32_MAX) return false;
    // Packets 0, 64, 128 and so on start a chunk; the offset is taken before the write, while
    // position_ is still at the packet's first byte.
    if (sizes_.size() % kPacketsPerChunk == 0) chunks_.push_back(position_);
    if (std::fwrite(data, 1, size, file_) != size) return ok_ = false;
    position_ += size;
    sizes_.push_back(uint32_t(size));
    if (size > maxPacket_) maxPacket_ = uint32_t(size);
    // Durations of 1024, 1024, 1024, 512 become the runs (3, 1024) and (1, 512).
    if (!durations_.empty() && durations_.back().second == uint32_t(duration)) ++durations_.back().first;
    else durations_.emplace_back(1, uint32_t(duration));
    mediaSamples_ += duration;
    return true;
}

bool M4AWriter::finish(int64_t priming, int64_t validSamples) {
    if (!ok_) return false;
    // Taken before the index is written, because write moves position_ on; the 16 header bytes
    // count too.
    uint64_t mdatSize = position_ - mdatStart_;
    // The audible length cannot exceed what the packets hold after the delay: of 10240 samples
    // with 1024 of priming, at most 9216 remain.
    if (validSamples > mediaSamples_ - priming) validSamples = mediaSamples_ - priming;
    if (validSamples < 0) validSamples = 0;
    if (!write(movie(priming, validSamples))) return false;
    // The packet sizes, the movie box's last bytes, a block at a time.
    std::vector<uint8_t> block;
    block.reserve(4096);
    for (size_t i = 0; i < sizes_.size(); ++i) {
        put32(block, sizes_[i]);
        if (block.size() >= 4096 || i + 1 == sizes_.size()) {
            if (!write(block)) return false;
            block.clear();
        }
    }
    uint8_t size[8];
    for (int i = 0; i < 8; ++i) size[i] = uint8_t(mdatSize >> (56 - 8 * i));
    if (::fseeko(file_, off_t(mdatStart_ + 8), SEEK_SET) != 0 || std::fwrite(size, 1, 8, file_) != 8) return ok_ = false;
    // Closing flushes buffered data, so its failure fails the whole file; file_ is then cleared to
    // keep the destructor from closing it twice.
    bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok_ = closed;
}

// Builds the boxes from the inside out. The result stops just before the packet sizes that its box
// sizes already count, so finish must write those next.
std::vector<uint8_t> M4AWriter::movie(int64_t priming, int64_t validSamples) const {
    const uint32_t movieScale = 1000;
    // In milliseconds, rounded down: 66150 samples at 44100 Hz give 1500. The media header counts
    // in samples instead.
    uint64_t movieDuration = uint64_t(validSamples) * movieScale / uint64_t(rate_);

    Box mvhd("mvhd", 0);
    mvhd.u32(0).u32(0).u32(movieScale).u32(uint32_t(movieDuration)).u32(0x00010000).u16(0x0100).zeros(10).matrix().zeros(24).u32(2);

    Box tkhd("tkhd", 0, 0x3);
    tkhd.u32(0).u32(0).u32(1).u32(0).u32(uint32_t(movieDuration)).zeros(8).u16(0).u16(1).u16(0x0100).u16(0).matrix().u32(0).u32(0);

    Box elst("elst", 0);
    // A single edit starts at media sample priming, so readers skip the delay. Its duration is in
    // the movie's scale, its start in the media's.
    elst.u32(1).u32(uint32_t(movieDuration)).u32(uint32_t(priming)).u16(1).u16(0);
    Box edts("edts");
    edts.add(elst);

    Box mdhd("mdhd", 0);
    mdhd.u32(0).u32(0).u32(uint32_t(rate_)).u32(uint32_t(mediaSamples_)).u16(0x55C4).u16(0);   // language "und"
    Box hdlr("hdlr", 0);
    hdlr.u32(0).raw("soun", 4).zeros(12).raw("SoundHandler", 13);

    std::vector<uint8_t> decoderConfig{0x40, 0x15};   // MPEG-4 audio, audio stream
    uint32_t buffer = maxPacket_;
    decoderConfig.push_back(uint8_t(buffer >> 16)), decoderConfig.push_back(uint8_t(buffer >> 8)), decoderConfig.push_back(uint8_t(buffer));
    put32(decoderConfig, uint32_t(bitRate_));
    put32(decoderConfig, uint32_t(bitRate_));
    auto specific = descriptor(0x05, config_);
    decoderConfig.insert(decoderConfig.end(), specific.begin(), specific.end());
    std::vector<uint8_t> es{0x00, 0x01, 0x00};   // ES id 1, no flags
    auto config = descriptor(0x04, decoderConfig);
    es.insert(es.end(), config.begin(), config.end());
    auto sl = descriptor(0x06, {0x02});
    es.insert(es.end(), sl.begin(), sl.end());
    auto esDescriptor = descriptor(0x03, es);
    Box esds("esds", 0);
    esds.raw(esDescriptor.data(), esDescriptor.size());

    Box mp4a("mp4a");
    // The rate is 16.16 fixed point, which holds only values below 65536: 44100 becomes
    // 0xAC440000. A higher rate is written as 0 here and stands in the media header.
    mp4a.zeros(6).u16(1).zeros(8).u16(uint16_t(channels_)).u16(16).u16(0).u16(0).u32(uint32_t(rate_ < 65536 ? rate_ : 0) << 16).add(esds);
    Box stsd("stsd", 0);
    stsd.u32(1).add(mp4a);

    Box stts("stts", 0);
    stts.u32(uint32_t(durations_.size()));
    for (const auto& [count, duration] : durations_) stts.u32(count).u32(duration);

    Box stsc("stsc", 0);
    uint32_t packets = uint32_t(sizes_.size());
    // 150 packets make two full chunks and one of 22, hence the runs (1, 64) and (3, 22); 128
    // packets need the first run only.
    uint32_t lastChunk = packets % kPacketsPerChunk;
    uint32_t fullChunks = packets / kPacketsPerChunk;
    std::vector<std::pair<uint32_t, uint32_t>> runs;   // first chunk (from 1), packets per chunk
    if (fullChunks) runs.emplace_back(1, kPacketsPerChunk);
    if (lastChunk) runs.emplace_back(fullChunks + 1, lastChunk);
    stsc.u32(uint32_t(runs.size()));
    for (const auto& [first, count] : runs) stsc.u32(first).u32(count).u32(1);

    // The sizes themselves follow the movie box (see finish).
    Box stsz("stsz", 0);
    stsz.u32(0).u32(packets).tail(4ULL * packets);

    // Offsets never decrease, so the last one tells whether the whole table needs 64-bit entries.
    bool wide = !chunks_.empty() && chunks_.back() > UINT32_MAX;
    Box stco(wide ? "co64" : "stco", 0);
    stco.u32(uint32_t(chunks_.size()));
    for (uint64_t offset : chunks_) wide ? stco.u64(offset) : stco.u32(uint32_t(offset));

    Box stbl("stbl");
    // stsz must stay last here, and each box around it last in its parent, because the sizes are
    // written after the final byte of moov.
    stbl.add(stsd).add(stts).add(stsc).add(stco).add(stsz);
    Box url("url ", 0, 1);
    Box dref("dref", 0);
    dref.u32(1).add(url);
    Box dinf("dinf");
    dinf.add(dref);
    Box smhd("smhd", 0);
    smhd.u16(0).u16(0);
    Box minf("minf");
    minf.add(smhd).add(dinf).add(stbl);
    Box mdia("mdia");
    mdia.add(mdhd).add(hdlr).add(minf);
    Box trak("trak");
    trak.add(tkhd).add(edts).add(mdia);
    Box moov("moov");
    moov.add(mvhd).add(trak);
    return moov.bytes();
}
