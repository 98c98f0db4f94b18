/*
 * Turns coded sound frames into 16-bit mono samples at 8 kHz with FFmpeg. Create opens the codec
 * at once unless the G.726 rate is still unknown; Decode then settles packing and rate from the
 * first frame that tells them. Each payload goes through DecodePayload to the codec, and every
 * decoded frame through Convert, which copies or resamples it. The codec context, packet and frame
 * are reused from call to call, and once failed_ is set Decode ignores all further input.
 */
#include "outside/zentho/media/audio_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <climits>

#include "foundation/helpers/log.h"
#include "outside/zentho/media/audio_block_splitter.h"

namespace zentho {

namespace {

// Our own G.726 streams and the recorders' decode with the big-endian packing
// (the fixtures' tones pin it).
constexpr char kG726Decoder[] = "g726";
// Frames of G.726 whose rate nothing tells, before the sound counts as lost.
constexpr int kFramesOfNoRateLimit = 25;

const char* DecoderName(AudioCoding coding) {
    switch (coding) {
        case AudioCoding::Pcm: return "pcm_s16le";
        case AudioCoding::ALaw: return "pcm_alaw";
        case AudioCoding::MuLaw: return "pcm_mulaw";
        case AudioCoding::G726: return kG726Decoder;
        case AudioCoding::None: break;
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<AudioDecoder> AudioDecoder::Create(const AudioFormat& format) {
    if (format.coding == AudioCoding::None) return nullptr;
    std::unique_ptr<AudioDecoder> decoder(new AudioDecoder(format));
    decoder->frame_ = av_frame_alloc();
    decoder->packet_ = av_packet_alloc();
    // On an early return the destructor frees whatever was made; the FFmpeg free functions it
    // calls accept null pointers.
    if (!decoder->frame_ || !decoder->packet_) return nullptr;
    // G.726 without a named rate opens once the first frame tells it.
    if (format.coding != AudioCoding::G726 || format.g726BitRate != 0)
        if (!decoder->OpenCodec(format.g726BitRate)) return nullptr;
    return decoder;
}

AudioDecoder::AudioDecoder(const AudioFormat& format) : format_(format) {}

AudioDecoder::~AudioDecoder() {
    swr_free(&resampler_);
    avcodec_free_context(&context_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
}

// Makes and opens the context for the format's coding. On failure context_ is null again, which
// DecodePayload and Flush take as no codec.
bool AudioDecoder::OpenCodec(int g726BitRate) {
    const AVCodec* codec = avcodec_find_decoder_by_name(DecoderName(format_.coding));
    if (!codec) return false;
    context_ = avcodec_alloc_context3(codec);
    if (!context_) return false;
    const bool g726 = format_.coding == AudioCoding::G726;
    context_->sample_rate = g726 ? kOutputSampleRate : format_.sampleRate;
    av_channel_layout_default(&context_->ch_layout, g726 ? 1 : format_.channels);
    if (g726) {
        context_->bit_rate = g726BitRate;
        // The G.726 decoder takes its code size from this field: 16000 / 8000 gives 2 bits a
        // sample, 40000 / 8000 gives 5.
        context_->bits_per_coded_sample = g726BitRate / kOutputSampleRate;
    }
    if (avcodec_open2(context_, codec, nullptr) != 0) {
        avcodec_free_context(&context_);
        return false;
    }
    return true;
}

void AudioDecoder::Decode(const uint8_t* data, size_t size, std::vector<int16_t>& out) {
    // The upper limit is there because av_new_packet takes its size as an int.
    if (data == nullptr || size == 0 || size > INT_MAX || failed_) return;
    if (format_.coding != AudioCoding::G726) {
        DecodePayload(data, size, out);
        return;
    }
    // Runs until one frame has settled the packing; later frames are not judged again, so a stream
    // keeps the packing it began with.
    if (!packing_) {
        const G726Packing packing = G726PackingOf(format_, data, size);
        // Only frames without a block head are counted: the first 24 are dropped silently and the
        // 25th mutes the sound.
        if (packing.bitRate == 0) {
            // A block cut short waits for a whole one; bare sound of no known
            // rate cannot be decoded, and after a while that is said.
            if (packing.blocks || ++framesOfNoRate_ < kFramesOfNoRateLimit) return;
            failed_ = true;
            CLog::Write(CLog::GetInstance(), 2, "sound (%s) without a known G.726 bit rate: muted",
                        SoundKindName(format_).c_str());
            return;
        }
        // The context already exists when the format named the rate; then only the packing was
        // still to be learned.
        if (!context_ && !OpenCodec(packing.bitRate)) {
            failed_ = true;
            CLog::Write(CLog::GetInstance(), 2, "sound (%s) at %d bit/s does not decode as G.726: muted",
                        SoundKindName(format_).c_str(), packing.bitRate);
            return;
        }
        packing_ = packing;
    }
    if (!packing_->blocks) {
        DecodePayload(data, size, out);
        return;
    }
    payload_.clear();
    size_t firstBlock = 0;
    // All blocks of the frame are joined and decoded as one packet; the first block's size is of
    // no use here, as the rate is already settled.
    SplitAudioBlocks(data, size, payload_, firstBlock);
    if (!payload_.empty()) DecodePayload(payload_.data(), payload_.size(), out);
}

void AudioDecoder::DecodePayload(const uint8_t* data, size_t size, std::vector<int16_t>& out) {
    if (!context_) return;
    // Lets go of the previous payload first, since av_new_packet overwrites the packet's fields
    // and the old buffer would leak.
    av_packet_unref(packet_);
    if (av_new_packet(packet_, static_cast<int>(size)) < 0) return;
    // The payload is copied because decoders may read a little past the end of the data, and
    // av_new_packet allocates that padding while the caller's buffer need not have it.
    std::copy(data, data + size, packet_->data);
    if (avcodec_send_packet(context_, packet_) < 0) return;
    // One packet may yield several frames or none; the loop ends when the decoder wants more input
    // or reports an error.
    while (avcodec_receive_frame(context_, frame_) == 0) {
        Convert(*frame_, out);
        av_frame_unref(frame_);
    }
}

void AudioDecoder::Convert(const AVFrame& frame, std::vector<int16_t>& out) {
    const bool plain = frame.format == AV_SAMPLE_FMT_S16 && frame.sample_rate == kOutputSampleRate &&
                       frame.ch_layout.nb_channels == 1;
    if (plain) {
        const auto* samples = reinterpret_cast<const int16_t*>(frame.data[0]);
        out.insert(out.end(), samples, samples + frame.nb_samples);
        return;
    }
    // Made from the first frame that needs converting and then kept, so that samples held back by
    // the resampler carry over into the next frame.
    if (!resampler_) {
        AVChannelLayout mono;
        av_channel_layout_default(&mono, 1);
        AVChannelLayout source{};
        if (av_channel_layout_copy(&source, &frame.ch_layout) < 0) return;
        const int made = swr_alloc_set_opts2(&resampler_, &mono, AV_SAMPLE_FMT_S16, kOutputSampleRate, &source,
                                             static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&source);
        if (made < 0 || swr_init(resampler_) < 0) {
            // Leaves no half-made resampler for a further frame of the same packet to find.
            swr_free(&resampler_);
            failed_ = true;
            return;
        }
    }
    // This is an upper bound that includes samples the resampler still holds, so out is grown to
    // it and then cut to what was really made. An error cuts it back to its former length.
    const int room = swr_get_out_samples(resampler_, frame.nb_samples);
    if (room <= 0) return;
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(room));
    uint8_t* target[1] = {reinterpret_cast<uint8_t*>(out.data() + at)};
    const int made = swr_convert(resampler_, target, room, const_cast<const uint8_t**>(frame.extended_data),
                                 frame.nb_samples);
    out.resize(at + static_cast<size_t>(made > 0 ? made : 0));
}

// Keeps the packing and the open codec, so decoding can go on with the next frame. Before the
// codec is open there is nothing to forget.
void AudioDecoder::Flush() {
    if (context_) avcodec_flush_buffers(context_);
}

}  // namespace zentho
