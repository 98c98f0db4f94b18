/*
 * Turns 16-bit mono samples at 8000 Hz into AAC packets and hands each one to the caller's sink.
 * Add collects samples until a full encoder frame is there, filling gaps in time with silence, and
 * Finish encodes the rest and empties the encoder. Times are counted in samples, so the packets
 * need a time base of 1/8000.
 */
#include "outside/zentho/convert/aac_encoder.h"

#include <algorithm>
#include <stdexcept>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace zentho {

namespace {

constexpr int kAacSampleRate = 8000;
constexpr int kAacBitRate = 32000;

}  // namespace

AacEncoder::AacEncoder() : frame_(NewFrame()), packet_(NewPacket()) {
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    context_ = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context_ || !frame_ || !packet_) throw std::runtime_error("no AAC encoder");
    context_->sample_rate = kAacSampleRate;
    context_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&context_->ch_layout, 1);
    context_->bit_rate = kAacBitRate;
    context_->time_base = AVRational{1, kAacSampleRate};
    context_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;  // MP4 keeps the configuration in the track
    // Freed by hand because the destructor does not run for an object whose constructor throws.
    if (avcodec_open2(context_, codec, nullptr) < 0) {
        avcodec_free_context(&context_);
        throw std::runtime_error("AAC encoder does not open");
    }
}

AacEncoder::~AacEncoder() { avcodec_free_context(&context_); }

bool AacEncoder::Add(int64_t at, const std::vector<int16_t>& samples, const PacketSink& sink) {
    if (samples.empty()) return true;
    // Negative means no samples yet; the first block sets the start, and a start before 0 is moved
    // to 0.
    if (pendingStart_ < 0) pendingStart_ = std::max<int64_t>(0, at);
    const size_t frameSize = static_cast<size_t>(context_->frame_size);
    auto end = [&] { return pendingStart_ + static_cast<int64_t>(pending_.size()); };
    // Silence up to `at` a frame at a time: a long gap is never held whole,
    // and a sink that refuses (a stop) ends it.
    while (at > end()) {
        // With 1024-sample frames, 100 samples pending from 0 and `at` 2000, 924 zeros complete a
        // frame, then 976 more reach 2000. Samples dated before the pending end are simply
        // appended, not cut.
        const int64_t room = static_cast<int64_t>(frameSize - pending_.size());
        pending_.insert(pending_.end(), static_cast<size_t>(std::min(room, at - end())), 0);
        if (pending_.size() >= frameSize && !EncodeFrame(context_->frame_size, sink)) return false;
    }
    pending_.insert(pending_.end(), samples.begin(), samples.end());
    while (pending_.size() >= frameSize)
        if (!EncodeFrame(context_->frame_size, sink)) return false;
    return true;
}

// `count` must not exceed the pending samples; they are removed here even if the encoder then
// refuses the frame.
bool AacEncoder::EncodeFrame(int count, const PacketSink& sink) {
    av_frame_unref(frame_.get());
    frame_->format = AV_SAMPLE_FMT_FLTP;
    frame_->sample_rate = kAacSampleRate;
    frame_->nb_samples = count;
    av_channel_layout_default(&frame_->ch_layout, 1);
    if (av_frame_get_buffer(frame_.get(), 0) < 0) return false;
    auto* out = reinterpret_cast<float*>(frame_->data[0]);
    // Maps -32768 to -1.0 and 32767 to just under 1.0, the range of the float format.
    for (int i = 0; i < count; ++i) out[i] = static_cast<float>(pending_[static_cast<size_t>(i)]) / 32768.0f;
    frame_->pts = pendingStart_;
    pending_.erase(pending_.begin(), pending_.begin() + count);
    pendingStart_ += count;
    return avcodec_send_frame(context_, frame_.get()) >= 0 && Drain(sink);
}

bool AacEncoder::Drain(const PacketSink& sink) {
    for (;;) {
        const int status = avcodec_receive_packet(context_, packet_.get());
        // EAGAIN means the encoder wants more input, and EOF that it is empty after Finish; both
        // are normal ends.
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
        if (status < 0) return false;
        const bool written = sink(*packet_);
        // Released before the sink's answer is looked at, so a refusal does not keep the packet's
        // data.
        av_packet_unref(packet_.get());
        if (!written) return false;
    }
}

bool AacEncoder::Finish(const PacketSink& sink) {
    // The last frame may be shorter than the others and is not padded.
    if (!pending_.empty() && !EncodeFrame(static_cast<int>(pending_.size()), sink)) return false;
    // The null frame tells the encoder that no more input comes; Add must not be called after it.
    return avcodec_send_frame(context_, nullptr) >= 0 && Drain(sink);
}

}  // namespace zentho
