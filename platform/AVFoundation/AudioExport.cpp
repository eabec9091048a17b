/*
 * Converts the audio of a media file, or a time range of it, to AAC in an M4A file. Packets go
 * from the demuxer to the decoder, and decoded frames through the resampler into a FIFO, which
 * cuts them into the encoder's frame size for the writer. Each call builds its own Conversion,
 * which holds all the state and opens its parts in a fixed order, as later ones take their
 * settings from earlier ones. Steps return false to end the conversion, with the reason already in
 * the result.
 */
#include "AudioExport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <memory>
#include <mutex>

#include "M4AWriter.h"
#include "MediaContainer.h"
#include "MediaProbe.h"

namespace {

// The FFmpeg free functions want the address of the pointer so that they can null it; here they
// null only the closer's own copy, as unique_ptr clears its own.
struct InputCloser {
    void operator()(AVFormatContext* ctx) const { avformat_close_input(&ctx); }
};
struct CodecCloser {
    void operator()(AVCodecContext* ctx) const { avcodec_free_context(&ctx); }
};
struct ResamplerCloser {
    void operator()(SwrContext* ctx) const { swr_free(&ctx); }
};
struct FifoCloser {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
struct FrameCloser {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketCloser {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

std::string describe(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// Keeps the source's rate when the encoder lists it, which avoids a change of rate. The list ends
// with a zero; without a list the fallback rate is used.
int outputRate(const AVCodec* encoder, int sourceRate) {
    for (const int* rate = encoder->supported_samplerates; rate && *rate; ++rate)
        if (*rate == sourceRate) return sourceRate;
    return AudioExport::kFallbackSampleRate;
}

// One conversion; every step either goes on or ends it with a reason.
class Conversion {
public:
    Conversion(const std::string& source, const std::string& destination, AudioExport::Range range,
               const std::function<bool()>& cancelled)
        : source_(source), destination_(destination), range_(range), cancelled_(cancelled) {}

    AudioExport::Result run() {
        // The order matters: the encoder takes its rate and channels from the decoder, the writer
        // needs the opened encoder's configuration, and the resampler joins decoder and encoder.
        // As the chain stops at the first failure, a source that cannot be decoded is refused
        // before the destination is opened.
        if (!openInput() || !openDecoder() || !openEncoder() || !openOutput() || !openResampler()) return failed();
        if (!convert()) return result_;
        // Samples the encoder puts before the real audio. The writer gets them apart from the
        // count of real samples, which is final only after convert has drained the encoder's
        // input.
        int64_t priming = encoder_->initial_padding > 0 ? encoder_->initial_padding : 0;
        if (!output_.finish(priming, encodedSamples_)) return fail("The file could not be finished");
        result_.outcome = AudioExport::Outcome::Completed;
        return result_;
    }

private:
    AudioExport::Result failed() { return result_; }
    AudioExport::Result fail(const std::string& reason) {
        result_ = {AudioExport::Outcome::Failed, reason};
        return result_;
    }
    // Lets a step record its reason and return false in one statement.
    bool refuse(const std::string& reason) {
        fail(reason);
        return false;
    }

    bool openInput() {
        if (!MediaContainer::isRegularFile(source_)) return refuse("The source file cannot be read");
        AVDictionary* options = nullptr;
        // Only local files may be opened, also when the container itself refers to other places.
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        av_dict_set(&options, "format_whitelist", MediaProbe::demuxers(), 0);
        AVFormatContext* raw = nullptr;
        // The explicit prefix keeps a path with a colon in it from being read as another protocol.
        std::string url = "file:" + source_;
        int opened = avformat_open_input(&raw, url.c_str(), nullptr, &options);
        // Opening leaves the options it did not use in the dictionary, so it is freed on success
        // and failure alike.
        av_dict_free(&options);
        if (opened < 0) return refuse("The source file cannot be read: " + describe(opened));
        // Taken over only after success: a failed open frees the context itself.
        input_.reset(raw);
        // The demuxer's seek index would grow with the file; the conversion reads straight through.
        input_->max_index_size = 1 << 12;
        if (avformat_find_stream_info(input_.get(), nullptr) < 0) return refuse("The source file cannot be read");
        audio_ = av_find_best_stream(input_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (audio_ < 0) return refuse("The source has no audio track");
        // The demuxer may then drop the packets of the other streams, such as video, instead of
        // handing them over.
        for (unsigned i = 0; i < input_->nb_streams; ++i)
            if (static_cast<int>(i) != audio_) input_->streams[i]->discard = AVDISCARD_ALL;
        return true;
    }

    bool openDecoder() {
        const AVStream* stream = input_->streams[audio_];
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!codec) return refuse("The source's audio cannot be decoded");
        decoder_.reset(avcodec_alloc_context3(codec));
        if (!decoder_ || avcodec_parameters_to_context(decoder_.get(), stream->codecpar) < 0)
            return refuse("The source's audio cannot be decoded");
        // Tells the decoder the unit of the packets' timestamps.
        decoder_->pkt_timebase = stream->time_base;
        if (avcodec_open2(decoder_.get(), codec, nullptr) < 0) return refuse("The source's audio cannot be decoded");
        if (decoder_->sample_rate <= 0 || decoder_->ch_layout.nb_channels <= 0)
            return refuse("The source's audio has no sample rate or channels");
        // Some files give only a channel count. The resampler needs to know which channel is
        // which, so the default layout for the count is taken, stereo for 2. The count is saved
        // first because uninit clears it.
        if (decoder_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            int channels = decoder_->ch_layout.nb_channels;
            av_channel_layout_uninit(&decoder_->ch_layout);
            av_channel_layout_default(&decoder_->ch_layout, channels);
        }
        return true;
    }

    bool openEncoder() {
        const AVCodec* codec = avcodec_find_encoder_by_name("aac");
        if (!codec) return refuse("No AAC encoder");
        encoder_.reset(avcodec_alloc_context3(codec));
        if (!encoder_) return refuse("No AAC encoder");
        rate_ = outputRate(codec, decoder_->sample_rate);
        encoder_->sample_rate = rate_;
        encoder_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        encoder_->bit_rate = AudioExport::kBitRate;
        encoder_->time_base = AVRational{1, rate_};
        // Mono stays mono and everything else becomes stereo, so a source with six channels is
        // mixed down by the resampler.
        av_channel_layout_default(&encoder_->ch_layout, decoder_->ch_layout.nb_channels == 1 ? 1 : 2);
        // Makes the encoder put its AAC configuration in extradata, where openOutput reads it, and
        // so must be set before the encoder is opened.
        encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int opened = avcodec_open2(encoder_.get(), codec, nullptr);
        if (opened < 0) return refuse("The AAC encoder cannot be opened: " + describe(opened));
        // Known only once the encoder is open.
        frameSize_ = encoder_->frame_size > 0 ? encoder_->frame_size : 1024;
        // The range in samples of the output's rate.
        first_ = range_.start > 0 ? llround(range_.start * rate_) : 0;
        // At 44100 Hz, start 1 and duration 2 give first_ 44100 and end_ 132300. A duration that
        // is not finite means up to the end of the source; a negative one counts as zero.
        end_ = std::isfinite(range_.duration) ? first_ + llround((range_.duration > 0 ? range_.duration : 0) * rate_) : INT64_MAX;
        return true;
    }

    bool openOutput() {
        // Without extradata both pointers are null and the configuration is empty.
        std::vector<uint8_t> config(encoder_->extradata, encoder_->extradata + (encoder_->extradata ? encoder_->extradata_size : 0));
        if (!output_.open(destination_, rate_, encoder_->ch_layout.nb_channels, config, AudioExport::kBitRate))
            return refuse("The file cannot be written");
        return true;
    }

    bool openResampler() {
        SwrContext* raw = nullptr;
        if (swr_alloc_set_opts2(&raw, &encoder_->ch_layout, encoder_->sample_fmt, rate_, &decoder_->ch_layout,
                                decoder_->sample_fmt, decoder_->sample_rate, 0, nullptr) < 0)
            return refuse("The audio cannot be resampled");
        resampler_.reset(raw);
        if (swr_init(resampler_.get()) < 0) return refuse("The audio cannot be resampled");
        // Room for four frames to begin with; the FIFO grows when a write needs more.
        fifo_.reset(av_audio_fifo_alloc(encoder_->sample_fmt, encoder_->ch_layout.nb_channels, frameSize_ * 4));
        frame_.reset(av_frame_alloc());
        encoded_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
        if (!fifo_ || !frame_ || !encoded_ || !packet_) return refuse("Out of memory");
        return true;
    }

    // Asked once before each packet is read, so a cancellation takes effect between packets. An
    // empty function means that the conversion cannot be cancelled.
    bool stop() {
        if (cancelled_ && cancelled_()) {
            result_ = {AudioExport::Outcome::Cancelled, "Cancelled"};
            return true;
        }
        return false;
    }

    bool convert() {
        AVPacket* packet = packet_.get();
        bool ended = false;
        // Reading ends as soon as the range is filled, so a short range near the start does not
        // read the whole file.
        while (!ended && produced_ < end_) {
            if (stop()) return false;
            int read = av_read_frame(input_.get(), packet);
            if (read == AVERROR_EOF) break;
            if (read < 0) {
                // Up to 16 read errors are passed over, counted over the whole file and not in a
                // row. The next one ends reading as the end of the file would, and what was
                // decoded is still written.
                if (++readErrors_ > 16) break;
                continue;
            }
            if (packet->stream_index == audio_) {
                // A damaged packet is passed over, as players do.
                if (avcodec_send_packet(decoder_.get(), packet) >= 0 && !drainDecoder(&ended)) {
                    // The packet's data must be released on this way out too.
                    av_packet_unref(packet);
                    return false;
                }
            }
            av_packet_unref(packet);
        }
        // At the end of the source the decoder and then the resampler still hold samples. The nil
        // packet makes the decoder give up its last frames, and the nil input does the same for
        // the resampler. With the range already filled, neither is needed.
        if (produced_ < end_) {
            avcodec_send_packet(decoder_.get(), nullptr);
            if (!drainDecoder(&ended)) return false;
            if (!resample(nullptr, 0)) return false;
        }
        // A range that lies past the end of the audio is not refused here, since frames were
        // decoded.
        if (produced_ == 0 && !decodedAny_) return refuse("The source's audio cannot be decoded");
        // First the FIFO's remainder, then the nil frame that drains the encoder; after that the
        // encoder takes no more frames.
        if (!encodeFromFifo(true)) return false;
        if (!encode(nullptr)) return false;
        return true;
    }

    // Takes all frames the decoder has ready. False means that resampling, encoding or writing
    // failed; a decoder that wants more input or cannot decode a frame gives true, and reading
    // goes on.
    bool drainDecoder(bool* ended) {
        for (;;) {
            int got = avcodec_receive_frame(decoder_.get(), frame_.get());
            if (got == AVERROR(EAGAIN)) return true;
            if (got == AVERROR_EOF) {
                *ended = true;
                return true;
            }
            if (got < 0) return true;   // a frame that does not decode is passed over
            decodedAny_ = true;
            bool ok = resample(const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
            av_frame_unref(frame_.get());
            if (!ok) return false;
            if (produced_ >= end_) return true;
        }
    }

    // Resamples a decoded frame (nil input: what the resampler still holds) into the FIFO,
    // keeping only the samples inside the range.
    bool resample(const uint8_t** data, int samples) {
        // An upper bound that includes samples the resampler has kept back; swr_convert tells how
        // many really came.
        int room = swr_get_out_samples(resampler_.get(), samples);
        if (room <= 0) return true;
        uint8_t** out = nullptr;
        if (av_samples_alloc_array_and_samples(&out, nullptr, encoder_->ch_layout.nb_channels, room, encoder_->sample_fmt, 0) < 0)
            return refuse("Out of memory");
        int got = swr_convert(resampler_.get(), out, room, data, samples);
        bool ok = true;
        if (got < 0) {
            ok = false;
            fail("The audio cannot be resampled");
        } else if (got > 0) {
            // Samples before the range are counted as well, so produced_ is the position in the
            // source. With first_ 44100, 44000 produced and 1024 new, keepFrom is 44100 and keepTo
            // 45024: offset 100, count 924.
            int64_t from = produced_, to = produced_ + got;
            produced_ = to;
            int64_t keepFrom = from > first_ ? from : first_, keepTo = to < end_ ? to : end_;
            if (keepTo > keepFrom) {
                int offset = static_cast<int>(keepFrom - from), count = static_cast<int>(keepTo - keepFrom);
                void* planes[AV_NUM_DATA_POINTERS] = {};
                int bytes = av_get_bytes_per_sample(encoder_->sample_fmt);
                // The format is planar, one buffer per channel, so the same byte offset is applied
                // to each.
                for (int c = 0; c < encoder_->ch_layout.nb_channels && c < AV_NUM_DATA_POINTERS; ++c)
                    planes[c] = out[c] + static_cast<size_t>(offset) * bytes;
                if (av_audio_fifo_write(fifo_.get(), planes, count) < count) {
                    ok = false;
                    fail("Out of memory");
                }
            }
        }
        // The first pointer owns the samples of all the planes, so it is freed before the array
        // that holds it.
        av_freep(&out[0]);
        av_freep(&out);
        // Encoding after each frame keeps the FIFO from growing with the file.
        return ok && encodeFromFifo(false);
    }

    // Encodes whole frames from the FIFO; at the end also the last, shorter one.
    bool encodeFromFifo(bool last) {
        // With 2500 samples waiting and a frame size of 1024, two frames go out and 452 samples
        // stay for the next call. Only when last is set do they go out as a short frame, which the
        // encoder accepts only at the very end.
        while (av_audio_fifo_size(fifo_.get()) >= frameSize_ || (last && av_audio_fifo_size(fifo_.get()) > 0)) {
            int count = av_audio_fifo_size(fifo_.get());
            if (count > frameSize_) count = frameSize_;
            AVFrame* frame = encoded_.get();
            // Drops the buffer of the round before; the encoder keeps its own reference if it
            // still needs it. Sample count, format and layout must then be set before
            // av_frame_get_buffer, which sizes the new buffer from them.
            av_frame_unref(frame);
            frame->nb_samples = count;
            frame->format = encoder_->sample_fmt;
            frame->sample_rate = rate_;
            if (av_channel_layout_copy(&frame->ch_layout, &encoder_->ch_layout) < 0 || av_frame_get_buffer(frame, 0) < 0)
                return refuse("Out of memory");
            if (av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame->data), count) < count)
                return refuse("Out of memory");
            // Times count from the first sample kept, so the output starts at zero wherever the
            // range starts.
            frame->pts = encodedSamples_;
            encodedSamples_ += count;
            if (!encode(frame)) return false;
        }
        return true;
    }

    // Sends one frame, or nil to begin draining, and writes every packet that is ready. One frame
    // need not give one packet, as the encoder holds some back.
    bool encode(AVFrame* frame) {
        int sent = avcodec_send_frame(encoder_.get(), frame);
        if (sent < 0 && sent != AVERROR_EOF) return refuse("The audio cannot be encoded: " + describe(sent));
        // The same packet that convert reads into. By now the decoder has taken its input, and
        // convert's unref afterwards finds the packet empty.
        AVPacket* packet = packet_.get();
        for (;;) {
            int got = avcodec_receive_packet(encoder_.get(), packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) return refuse("The audio cannot be encoded: " + describe(got));
            // The encoder counts in samples (its time base is one sample).
            int64_t duration = packet->duration > 0 ? packet->duration : frameSize_;
            bool written = output_.writePacket(packet->data, static_cast<size_t>(packet->size), duration);
            av_packet_unref(packet);
            if (!written) return refuse("The file cannot be written");
        }
    }

    // The paths and the cancel function are held by reference, so they must outlive the
    // conversion; run makes and uses it within one statement.
    const std::string& source_;
    const std::string& destination_;
    AudioExport::Range range_;
    const std::function<bool()>& cancelled_;
    AudioExport::Result result_;

    std::unique_ptr<AVFormatContext, InputCloser> input_;
    M4AWriter output_;
    std::unique_ptr<AVCodecContext, CodecCloser> decoder_, encoder_;
    std::unique_ptr<SwrContext, ResamplerCloser> resampler_;
    std::unique_ptr<AVAudioFifo, FifoCloser> fifo_;
    std::unique_ptr<AVFrame, FrameCloser> frame_, encoded_;
    std::unique_ptr<AVPacket, PacketCloser> packet_;
    int audio_ = -1;
    int rate_ = AudioExport::kFallbackSampleRate;
    int frameSize_ = 1024;
    // The range as sample numbers at the output's rate; end_ itself is outside.
    int64_t first_ = 0, end_ = INT64_MAX;
    int64_t produced_ = 0;        // samples out of the resampler so far, the range's clock
    int64_t encodedSamples_ = 0;
    int readErrors_ = 0;
    bool decodedAny_ = false;
};

}  // namespace

AudioExport::Result AudioExport::run(const std::string& source, const std::string& destination, Range range,
                                     const std::function<bool()>& cancelled) {
    // The log level is global to the process, so it is set once, even when exports start on
    // several threads.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    return Conversion(source, destination, range, cancelled).run();
}
