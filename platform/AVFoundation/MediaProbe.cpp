#include "MediaProbe.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <memory>
#include <mutex>

#include "AVMediaFormat.h"
#include "MediaContainer.h"

namespace {
// The demuxers of the containers that audio and video files come in; playlists and other
// formats that open further files are not among them.
const char* const kDemuxers =
    "mov,mp4,m4a,3gp,3g2,mj2,mp3,wav,w64,aiff,aac,ac3,eac3,caf,au,amr,flac,ogg,asf,avi,matroska,webm,mpeg,mpegts,"
    "m4v,h264,hevc,mjpeg";

struct InputCloser {
    void operator()(AVFormatContext* ctx) const {
        if (ctx) avformat_close_input(&ctx);
    }
};

const char* mediaTypeOf(const AVStream* stream) {
    switch (stream->codecpar->codec_type) {
    case AVMEDIA_TYPE_VIDEO: return (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) ? nullptr : AVMediaTypeVideo;
    case AVMEDIA_TYPE_AUDIO: return AVMediaTypeAudio;
    case AVMEDIA_TYPE_SUBTITLE: return AVMediaTypeText;
    case AVMEDIA_TYPE_DATA: return AVMediaTypeMetadata;
    default: return nullptr;
    }
}

const AVInputFormat* demuxerFor(MediaContainer::Kind kind) {
    // Looked up once: finding a demuxer by name walks the list of all of them.
    static const struct Demuxers {
        const AVInputFormat *mov = av_find_input_format("mov"), *mp3 = av_find_input_format("mp3"),
                            *aac = av_find_input_format("aac"), *wav = av_find_input_format("wav"),
                            *aiff = av_find_input_format("aiff"), *caf = av_find_input_format("caf"),
                            *ac3 = av_find_input_format("ac3"), *au = av_find_input_format("au");
    } demuxers;
    switch (kind) {
    case MediaContainer::Kind::MP4: return demuxers.mov;
    case MediaContainer::Kind::MPEGAudio: return demuxers.mp3;
    case MediaContainer::Kind::ADTS: return demuxers.aac;
    case MediaContainer::Kind::WAV: return demuxers.wav;
    case MediaContainer::Kind::AIFF: return demuxers.aiff;
    case MediaContainer::Kind::CAF: return demuxers.caf;
    case MediaContainer::Kind::AC3: return demuxers.ac3;
    case MediaContainer::Kind::AU: return demuxers.au;
    default: return nullptr;
    }
}

// The longest duration that the tracks declare, in microseconds; -1 when none declares one.
int64_t declaredDuration(const AVFormatContext* ctx) {
    int64_t longest = -1;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* stream = ctx->streams[i];
        if (!mediaTypeOf(stream) || stream->duration == AV_NOPTS_VALUE || stream->duration < 0) continue;
        int64_t us = av_rescale_q(stream->duration, stream->time_base, AVRational{1, AV_TIME_BASE});
        if (us > longest) longest = us;
    }
    return longest;
}
// The estimate libavformat makes for an audio stream without a declared length, without the
// codec probing around it (which for files with cover pictures tries to decode those too):
// the bytes from the first audio packet to the end of the file at the bit rate that the first
// packets tell. -1 when there is no single audio stream with a bit rate.
int64_t durationFromBitRate(AVFormatContext* ctx) {
    int audio = -1;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        if (ctx->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        if (audio >= 0) return -1;
        audio = static_cast<int>(i);
    }
    if (audio < 0 || !ctx->pb) return -1;
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
        if (static_cast<int>(i) != audio) ctx->streams[i]->discard = AVDISCARD_ALL;
    int64_t start = -1;
    AVPacket* packet = av_packet_alloc();
    if (!packet) return -1;
    for (int i = 0; i < 16 && start < 0 && av_read_frame(ctx, packet) >= 0; ++i) {
        if (packet->stream_index == audio && packet->pos >= 0) start = packet->pos;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    int64_t bitRate = ctx->streams[audio]->codecpar->bit_rate, size = avio_size(ctx->pb);
    if (start < 0 || bitRate <= 0 || size <= start) return -1;
    return av_rescale(size - start, 8LL * AV_TIME_BASE, bitRate);
}

}  // namespace

const char* MediaProbe::demuxers() { return kDemuxers; }

MediaProbe::Result MediaProbe::probe(const std::string& hostPath) {
    return probe(hostPath, MediaContainer::kindOfFile(hostPath));
}

MediaProbe::Result MediaProbe::probe(const std::string& hostPath, MediaContainer::Kind kind) {
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });

    Result result;
    if (!MediaContainer::isRegularFile(hostPath)) return result;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kDemuxers, 0);
    AVFormatContext* raw = nullptr;
    std::string url = "file:" + hostPath;
    // The kinds that the first bytes tell go straight to their demuxer; the rest are probed.
    int opened = avformat_open_input(&raw, url.c_str(), demuxerFor(kind), &options);
    av_dict_free(&options);
    if (opened < 0) return result;
    std::unique_ptr<AVFormatContext, InputCloser> ctx(raw);

    // Most containers declare their tracks' durations in their headers; only streams without
    // one (MPEG audio without a frame count) are read further to estimate it.
    int64_t duration = declaredDuration(ctx.get());
    if (duration < 0) duration = durationFromBitRate(ctx.get());
    if (duration < 0) {
        if (avformat_find_stream_info(ctx.get(), nullptr) >= 0 && ctx->duration != AV_NOPTS_VALUE && ctx->duration >= 0)
            duration = ctx->duration;
        else
            duration = declaredDuration(ctx.get());
    }
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* stream = ctx->streams[i];
        if (const char* type = mediaTypeOf(stream)) result.tracks.push_back({stream->id > 0 ? stream->id : int(i) + 1, type});
    }
    result.readable = !result.tracks.empty();
    if (result.readable && duration >= 0) result.duration = CMTimeMake(duration, AV_TIME_BASE);
    return result;
}
