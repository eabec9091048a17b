/*
 * Writes small WAV and JPEG files and measures media files through FFmpeg. The tone writer puts
 * out the header and samples by hand, with sizes computed beforehand, so the file is written in
 * one forward pass. The reader takes the brand from the raw bytes, then lets FFmpeg count the
 * streams, and decodes the start of the first audio stream to estimate its pitch. Whatever cannot
 * be read keeps its default in the result, without an exception.
 */
#include "MediaFiles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <stb/stb_image_write.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

namespace MediaFiles {

namespace {
// WAV numbers are little-endian, so the low byte goes first whatever the host's order: 0x1234 is
// written as 34 12.
void put16(std::ofstream& out, uint16_t v) { out.put(char(v & 0xff)).put(char(v >> 8)); }
void put32(std::ofstream& out, uint32_t v) {
    put16(out, uint16_t(v & 0xffff));
    put16(out, uint16_t(v >> 16));
}
}  // namespace

void writePhoto(const std::string& hostPath, int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {red, green, blue});
    // JPEG is lossy, so a reader may get colours slightly off the ones given.
    stbi_write_jpg(hostPath.c_str(), width, height, 3, pixels.data(), 90);
}

void writeTone(const std::string& hostPath, double seconds, int sampleRate, int channels, double frequency) {
    // Half a second at 44100 Hz gives 22050 frames, and with two channels of two bytes each 88200
    // bytes of samples.
    uint32_t frames = static_cast<uint32_t>(std::llround(seconds * sampleRate));
    uint32_t bytes = frames * uint32_t(channels) * 2;
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus the samples.
    put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, uint16_t(channels));
    put32(out, uint32_t(sampleRate));
    // Bytes per second, then bytes per frame: 176400 and 4 for 44100 Hz stereo.
    put32(out, uint32_t(sampleRate * channels * 2));
    put16(out, uint16_t(channels * 2));
    put16(out, 16);
    out.write("data", 4);
    put32(out, bytes);
    std::vector<char> block;
    block.reserve(size_t(sampleRate) * channels * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            // Gives 440 Hz on the first channel and 660 Hz on the second by default, so a swap or
            // mix of the channels shows in the measured frequency.
            double f = frequency * (1 + 0.5 * c);
            // The peak of 12000 stays well inside the 16-bit range, so the sine is not clipped.
            auto s = static_cast<int16_t>(std::lround(12000 * std::sin(2 * M_PI * f * i / sampleRate)));
            block.push_back(char(uint16_t(s) & 0xff));
            block.push_back(char(uint16_t(s) >> 8));
        }
        // Writes about a second at a time; the second condition writes out the shorter block left
        // at the end.
        if (block.size() >= size_t(sampleRate) * channels * 2 || i + 1 == frames) {
            out.write(block.data(), std::streamsize(block.size()));
            block.clear();
        }
    }
}

ReadBack read(const std::string& hostPath) {
    ReadBack result;
    {
        std::ifstream in(hostPath, std::ios::binary);
        char head[12] = {};
        // The box type stands at bytes 4 to 7 and the brand at 8 to 11. A file shorter than 12
        // bytes leaves the brand empty.
        if (in.read(head, 12) && !std::memcmp(head + 4, "ftyp", 4)) result.majorBrand.assign(head + 8, 4);
    }
    AVFormatContext* ctx = nullptr;
    // On failure avformat_open_input frees the context itself, so there is nothing to close. The
    // brand found above is still returned.
    if (avformat_open_input(&ctx, hostPath.c_str(), nullptr, nullptr) < 0) return result;
    if (avformat_find_stream_info(ctx, nullptr) < 0) {
        avformat_close_input(&ctx);
        return result;
    }
    int audio = -1;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        if (ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            ++result.audioStreams;
            // Keeps the first audio stream; later ones are only counted.
            if (audio < 0) audio = int(i);
        } else {
            ++result.otherStreams;
        }
    }
    // A file that opens but has no audio stream is not readable in this sense.
    result.readable = audio >= 0;
    if (audio >= 0) {
        AVStream* stream = ctx->streams[audio];
        AVCodecParameters* par = stream->codecpar;
        result.codec = avcodec_get_name(par->codec_id);
        result.sampleRate = par->sample_rate;
        result.channels = par->ch_layout.nb_channels;
        // When the codec states no frame size, 1024 samples are assumed: about 0.0232 s at 44100
        // Hz.
        result.frameSeconds = par->frame_size > 0 && par->sample_rate > 0 ? double(par->frame_size) / par->sample_rate
                                                                             : 1024.0 / (par->sample_rate ? par->sample_rate : 44100);
        // The stream counts in its own time base, the container in units of AV_TIME_BASE. With
        // neither known, the duration stays 0.
        if (stream->duration != AV_NOPTS_VALUE) result.seconds = stream->duration * av_q2d(stream->time_base);
        else if (ctx->duration != AV_NOPTS_VALUE) result.seconds = double(ctx->duration) / AV_TIME_BASE;

        // The first second of the first channel, decoded, for its frequency.
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        // Without a decoder the frequency stays 0, while the fields filled above are kept.
        AVCodecContext* dec = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (dec && avcodec_parameters_to_context(dec, par) >= 0 && avcodec_open2(dec, codec, nullptr) >= 0) {
            AVPacket* packet = av_packet_alloc();
            AVFrame* frame = av_frame_alloc();
            std::vector<float> samples;
            while (samples.size() < size_t(par->sample_rate) && av_read_frame(ctx, packet) >= 0) {
                if (packet->stream_index == audio && avcodec_send_packet(dec, packet) >= 0)
                    while (avcodec_receive_frame(dec, frame) >= 0) {
                        // Planar floats have the first channel in a plane of its own; interleaved
                        // formats are stepped by the channel count. A sample in any other format
                        // counts as 0.
                        for (int i = 0; i < frame->nb_samples; ++i) {
                            float v = 0;
                            if (frame->format == AV_SAMPLE_FMT_FLTP) v = reinterpret_cast<float*>(frame->extended_data[0])[i];
                            else if (frame->format == AV_SAMPLE_FMT_S16) v = reinterpret_cast<int16_t*>(frame->data[0])[i * frame->ch_layout.nb_channels] / 32768.0f;
                            else if (frame->format == AV_SAMPLE_FMT_FLT) v = reinterpret_cast<float*>(frame->data[0])[i * frame->ch_layout.nb_channels];
                            samples.push_back(v);
                        }
                        av_frame_unref(frame);
                    }
                av_packet_unref(packet);
            }
            // Skip the start (the encoder's ramp), count upward zero crossings.
            size_t from = samples.size() / 4, crossings = 0;
            for (size_t i = from + 1; i < samples.size(); ++i)
                if (samples[i - 1] < 0 && samples[i] >= 0) ++crossings;
            // A sine crosses zero upward once a cycle. Of 44100 samples at 44100 Hz the last 33075
            // are used, 0.75 s: 330 crossings give 330 * 44100 / 33075 = 440 Hz.
            if (samples.size() > from + 1) result.frequency = crossings * double(par->sample_rate) / double(samples.size() - from);
            av_frame_free(&frame);
            av_packet_free(&packet);
        }
        avcodec_free_context(&dec);
    }
    avformat_close_input(&ctx);
    return result;
}

}  // namespace MediaFiles
