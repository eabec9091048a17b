/*
 * Tests whether a file's audio and video really decode by running the decoders until each yields a
 * frame, rather than relying on the container's headers. check opens the file, picks the best
 * stream of a type and hands it to firstFrameDecodes, which consumes packets from the shared
 * format context. Owning pointers close the FFmpeg contexts on every path, and a stage that fails
 * gives null, -1 or false for its caller to test.
 */
#include "MediaDecodeCheck.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <memory>
#include <mutex>

#include "MediaContainer.h"

namespace {
const char* const kDemuxers =
    "mov,mp4,m4a,3gp,3g2,mj2,mp3,wav,w64,aiff,aac,ac3,eac3,caf,au,amr,flac,ogg,asf,avi,matroska,webm,mpeg,mpegts,"
    "m4v,h264,hevc,mjpeg";
constexpr int kMaxPackets = 400;

struct InputCloser {
    void operator()(AVFormatContext* ctx) const {
        if (ctx) avformat_close_input(&ctx);
    }
};
struct CodecCloser {
    void operator()(AVCodecContext* ctx) const {
        if (ctx) avcodec_free_context(&ctx);
    }
};

std::unique_ptr<AVCodecContext, CodecCloser> openDecoder(const AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    std::unique_ptr<AVCodecContext, CodecCloser> ctx(avcodec_alloc_context3(codec));
    if (!ctx || avcodec_parameters_to_context(ctx.get(), stream->codecpar) < 0) return nullptr;
    // One thread is enough for a single frame and avoids the output delay of frame threading.
    ctx->thread_count = 1;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0) return nullptr;
    return ctx;
}

// Reads packets of the stream until one frame decodes, the file ends or the bound is reached.
bool firstFrameDecodes(AVFormatContext* format, int streamIndex) {
    auto codec = openDecoder(format->streams[streamIndex]);
    if (!codec) return false;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool decoded = false;
    bool flushed = false;
    // The bound counts each packet read, whichever stream it belongs to.
    for (int i = 0; i < kMaxPackets && !decoded && !flushed; ++i) {
        int read = av_read_frame(format, packet);
        if (read < 0) {
            // A null packet starts draining: a decoder that holds frames back may give the first
            // frame of a short file only now.
            avcodec_send_packet(codec.get(), nullptr);
            flushed = true;
        } else if (packet->stream_index == streamIndex) {
            // The result is not checked: a packet the decoder refuses brings no frame, and the
            // loop goes on to the next.
            avcodec_send_packet(codec.get(), packet);
        }
        // The packet is reused, so its data must be released on each pass.
        av_packet_unref(packet);
        while (!decoded) {
            int got = avcodec_receive_frame(codec.get(), frame);
            // A negative result means that more input is needed, the drain is over or decoding
            // failed; the outer loop handles them alike.
            if (got < 0) break;
            decoded = codec->codec_type == AVMEDIA_TYPE_AUDIO ? frame->nb_samples > 0 : frame->width > 0;
            av_frame_unref(frame);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    return decoded;
}

std::unique_ptr<AVFormatContext, InputCloser> open(const std::string& hostPath) {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kDemuxers, 0);
    AVFormatContext* raw = nullptr;
    // The prefix keeps a path such as "a:b.mp3" from being read as a protocol name.
    std::string url = "file:" + hostPath;
    // On failure FFmpeg frees the context itself, so ownership is taken only after success.
    // Options it did not use remain in the dictionary, which is freed either way.
    int opened = avformat_open_input(&raw, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return nullptr;
    std::unique_ptr<AVFormatContext, InputCloser> ctx(raw);
    if (avformat_find_stream_info(ctx.get(), nullptr) < 0 || ctx->nb_streams == 0) return nullptr;
    return ctx;
}

int bestStream(AVFormatContext* ctx, AVMediaType type) {
    // Cover pictures appear as video streams. Discarding them stops their packets, and the test
    // after the search rejects one that was picked all the same.
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
        if (type == AVMEDIA_TYPE_VIDEO && (ctx->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC))
            ctx->streams[i]->discard = AVDISCARD_ALL;
    int index = av_find_best_stream(ctx, type, -1, -1, nullptr, 0);
    if (index < 0) return -1;
    if (type == AVMEDIA_TYPE_VIDEO && (ctx->streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC)) return -1;
    return index;
}
}  // namespace

MediaDecodeCheck::Result MediaDecodeCheck::check(const std::string& hostPath) {
    static std::once_flag quiet;
    // FFmpeg's log level is global to the process, so setting it once is enough.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    Result result;
    if (!MediaContainer::isRegularFile(hostPath)) return result;
    // One opening per stream kind: each decode reads the file from its start.
    if (auto ctx = open(hostPath)) {
        result.opened = true;
        // AV_TIME_BASE counts microseconds: 2500000 gives 2.5 seconds. An unknown or zero duration
        // leaves the field at its default.
        if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0) result.duration = double(ctx->duration) / AV_TIME_BASE;
        int audio = bestStream(ctx.get(), AVMEDIA_TYPE_AUDIO);
        int video = bestStream(ctx.get(), AVMEDIA_TYPE_VIDEO);
        result.hasVideo = video >= 0;
        if (audio >= 0) result.audioDecodes = firstFrameDecodes(ctx.get(), audio);
        if (video >= 0)
            if (auto again = open(hostPath)) {
                // The stream is looked up again because discard marks belong to one context and
                // this one is new.
                int index = bestStream(again.get(), AVMEDIA_TYPE_VIDEO);
                result.videoDecodes = index >= 0 && firstFrameDecodes(again.get(), index);
            }
    }
    return result;
}
