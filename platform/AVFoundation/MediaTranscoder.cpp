/*
 * Decides whether a file's audio has to be converted and does the conversion. browserCannotPlay
 * goes by the container kind and opens just the MP4 files, to look at their codec. wavOf decodes
 * the chosen stream, converts it to interleaved 16-bit samples in one string and puts a 44-byte
 * header in front. Both open the file through openInput, and an Input on the stack owns the FFmpeg
 * objects, so an early return frees whatever exists by then.
 */
#include "MediaTranscoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cstring>
#include <memory>
#include <mutex>

#include "MediaContainer.h"

namespace {
const char* const kDemuxers = "mov,mp4,m4a,3gp,mp3,wav,w64,aiff,aac,ac3,eac3,caf,au,flac,ogg";

// The free functions take a pointer to a null pointer, so an Input that was filled only in part
// can be destroyed.
struct Input {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    ~Input() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        avcodec_free_context(&codec);
        if (format) avformat_close_input(&format);
    }
};

// On false, in may still hold an open file, which its destructor closes; stream has a usable index
// only on true.
bool openInput(const std::string& hostPath, Input& in, int& stream) {
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    if (!MediaContainer::isRegularFile(hostPath)) return false;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kDemuxers, 0);
    // With the explicit prefix, a colon in the path is not read as the end of a protocol name.
    std::string url = "file:" + hostPath;
    int opened = avformat_open_input(&in.format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0 || avformat_find_stream_info(in.format, nullptr) < 0) return false;
    stream = av_find_best_stream(in.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    return stream >= 0;
}

// Low byte first, as WAV wants whatever the host's byte order: 0x1234 is written as 34 12.
void put16(std::string& out, uint16_t v) { out.push_back(char(v & 0xff)); out.push_back(char(v >> 8)); }
void put32(std::string& out, uint32_t v) { put16(out, uint16_t(v & 0xffff)); put16(out, uint16_t(v >> 16)); }
}  // namespace

bool MediaTranscoder::browserCannotPlay(const std::string& hostPath) {
    switch (MediaContainer::kindOfFile(hostPath)) {
    case MediaContainer::Kind::AIFF:
    case MediaContainer::Kind::CAF:
    case MediaContainer::Kind::AU:
    case MediaContainer::Kind::AC3: return true;
    case MediaContainer::Kind::MP4: break;
    default: return false;
    }
    // An MP4 file plays unless its audio is Apple Lossless.
    Input in;
    int stream = -1;
    // An MP4 file that cannot be opened or has no audio stream counts as playable, so it is not
    // converted.
    if (!openInput(hostPath, in, stream)) return false;
    return in.format->streams[stream]->codecpar->codec_id == AV_CODEC_ID_ALAC;
}

std::optional<std::string> MediaTranscoder::wavOf(const std::string& hostPath) {
    Input in;
    int stream = -1;
    if (!openInput(hostPath, in, stream)) return std::nullopt;
    const AVCodecParameters* par = in.format->streams[stream]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
    if (!decoder) return std::nullopt;
    in.codec = avcodec_alloc_context3(decoder);
    if (!in.codec || avcodec_parameters_to_context(in.codec, par) < 0 || avcodec_open2(in.codec, decoder, nullptr) < 0)
        return std::nullopt;
    int rate = in.codec->sample_rate;
    // Mono stays mono; anything wider is mixed down to stereo by the resampler. The rate is the
    // same on both sides, so only sample format and layout change.
    int channels = in.codec->ch_layout.nb_channels >= 2 ? 2 : 1;
    if (rate <= 0 || in.codec->ch_layout.nb_channels <= 0) return std::nullopt;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, channels);
    if (swr_alloc_set_opts2(&in.resampler, &outLayout, AV_SAMPLE_FMT_S16, rate, &in.codec->ch_layout, in.codec->sample_fmt, rate, 0,
                            nullptr) < 0 ||
        swr_init(in.resampler) < 0)
        return std::nullopt;

    std::string pcm;
    // At 44100 Hz in stereo this is 1800 * 44100 * 2 * 2 = 317520000 bytes, a whole number of
    // sample frames.
    const size_t maxBytes = static_cast<size_t>(kMaxSeconds * rate) * static_cast<size_t>(channels) * 2;
    auto drain = [&]() {
        while (avcodec_receive_frame(in.codec, in.frame) >= 0) {
            // This is an upper bound: the string grows by that much, then shrinks to what
            // swr_convert really wrote, or to its old size on an error.
            int room = swr_get_out_samples(in.resampler, in.frame->nb_samples);
            if (room > 0) {
                size_t at = pcm.size();
                pcm.resize(at + static_cast<size_t>(room) * static_cast<size_t>(channels) * 2);
                uint8_t* out = reinterpret_cast<uint8_t*>(&pcm[at]);
                int got = swr_convert(in.resampler, &out, room, const_cast<const uint8_t**>(in.frame->extended_data), in.frame->nb_samples);
                pcm.resize(at + static_cast<size_t>(got > 0 ? got : 0) * static_cast<size_t>(channels) * 2);
            }
            av_frame_unref(in.frame);
        }
    };
    while (pcm.size() < maxBytes && av_read_frame(in.format, in.packet) >= 0) {
        // A packet that the decoder refuses is skipped and reading goes on. Draining after each
        // accepted packet makes room for the next.
        if (in.packet->stream_index == stream && avcodec_send_packet(in.codec, in.packet) >= 0) drain();
        av_packet_unref(in.packet);
    }
    // A null packet tells the decoder that the input has ended, so that it gives out the frames it
    // still holds back.
    avcodec_send_packet(in.codec, nullptr);
    drain();
    // The loop checks the limit between packets only, so the last ones may have gone past it.
    if (pcm.size() > maxBytes) pcm.resize(maxBytes);
    if (pcm.empty()) return std::nullopt;

    std::string wav;
    wav.reserve(44 + pcm.size());
    wav += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 1000 bytes of samples give 1036 here and a
    // file of 1044.
    put32(wav, static_cast<uint32_t>(36 + pcm.size()));
    wav += "WAVEfmt ";
    // The format chunk is 16 bytes long and format 1 is plain PCM. For 44100 Hz stereo the byte
    // rate below is 176400 and a sample frame takes 4 bytes.
    put32(wav, 16);
    put16(wav, 1);
    put16(wav, static_cast<uint16_t>(channels));
    put32(wav, static_cast<uint32_t>(rate));
    put32(wav, static_cast<uint32_t>(rate * channels * 2));
    put16(wav, static_cast<uint16_t>(channels * 2));
    put16(wav, 16);
    wav += "data";
    put32(wav, static_cast<uint32_t>(pcm.size()));
    wav += pcm;
    return wav;
}
