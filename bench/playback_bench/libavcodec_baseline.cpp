/*
 * Feeds packets held in memory through a libavcodec context and either counts the pictures or
 * stops at a wanted one. Both decode calls flush the context first and then go through Send, which
 * drains the decoder after each packet and hands every picture to a callback. The parallel run
 * gives each stream a decoder of its own, so its threads share no codec state.
 */
#include "bench/playback_bench/libavcodec_baseline.h"

#include <chrono>
#include <stdexcept>
#include <thread>

extern "C" {
#include <libswscale/swscale.h>
}

namespace playbackbench {

BaselineDecoder::BaselineDecoder(int threads, QSize scaleTo) : scaleTo_(scaleTo) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (codec == nullptr) throw std::runtime_error("no H.264 decoder");
    context_ = avcodec_alloc_context3(codec);
    if (context_ == nullptr) throw std::runtime_error("no memory for the H.264 decoder");
    context_->thread_count = threads;
    if (!picture_ || avcodec_open2(context_, codec, nullptr) < 0) {
        // The destructor does not run for a constructor that throws, so the context is freed here.
        avcodec_free_context(&context_);
        throw std::runtime_error("the H.264 decoder does not open");
    }
}

BaselineDecoder::~BaselineDecoder() {
    sws_freeContext(scaler_);
    avcodec_free_context(&context_);
}

void BaselineDecoder::Scale(const AVFrame& picture) {
    // Hands back the same context while the picture's size and format stay as they were. When they
    // change it frees the old one and builds another, so the result has to replace scaler_.
    scaler_ = sws_getCachedContext(scaler_, picture.width, picture.height, static_cast<AVPixelFormat>(picture.format),
                                   scaleTo_.width(), scaleTo_.height(), AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr,
                                   nullptr, nullptr);
    if (scaler_ == nullptr) throw std::runtime_error("no scaler for the decoded pictures");
    scaled_.resize(static_cast<size_t>(scaleTo_.width()) * static_cast<size_t>(scaleTo_.height()) * 4);
    uint8_t* target[4] = {scaled_.data(), nullptr, nullptr, nullptr};
    // Four bytes a pixel and no padding between rows: a target 480 pixels wide has a stride of
    // 1920 bytes.
    const int targetStride[4] = {scaleTo_.width() * 4, 0, 0, 0};
    sws_scale(scaler_, picture.data, picture.linesize, 0, picture.height, target, targetStride);
}

template <typename Seen>
bool BaselineDecoder::Send(const AVPacket* packet, Seen&& seen) {
    int sent;
    do {
        // On EAGAIN the decoder has not taken the packet. Receiving pictures makes room, and the
        // loop then sends the same packet again, so none is lost.
        sent = avcodec_send_packet(context_, packet);
        while (avcodec_receive_frame(context_, picture_.get()) == 0) {
            if (scaleTo_.isValid()) Scale(*picture_);
            const bool goOn = seen(*picture_);
            av_frame_unref(picture_.get());
            if (!goOn) return false;
        }
    } while (sent == AVERROR(EAGAIN));
    return true;
}

int64_t BaselineDecoder::DecodeAll(const MemoryStream& stream) {
    // The null packet that ends a pass leaves the decoder refusing input until it is flushed, so
    // this is what lets one decoder run pass after pass.
    avcodec_flush_buffers(context_);
    int64_t pictures = 0;
    const auto count = [&pictures](const AVFrame&) {
        ++pictures;
        return true;
    };
    for (const zentho::AVPacketPtr& packet : stream.packets) Send(packet.get(), count);
    Send(nullptr, count);
    return pictures;
}

bool BaselineDecoder::DecodeTo(const MemoryStream& stream, int picture) {
    avcodec_flush_buffers(context_);
    bool reached = false;
    const auto untilTarget = [&](const AVFrame& decoded) {
        reached = decoded.pts >= picture;
        return !reached;
    };
    // With key pictures at 0, 50 and 100, a target of 120 starts at packet 100, and pictures 100
    // to 119 are decoded and passed over.
    for (size_t index = static_cast<size_t>(stream.KeyPictureBefore(picture)); index < stream.packets.size(); ++index) {
        if (!Send(stream.packets[index].get(), untilTarget)) return true;
    }
    // The decoder may still hold its last pictures once the packets run out, so a target near the
    // end can come out only here.
    Send(nullptr, untilTarget);
    return reached;
}

ParallelDecodeResult DecodeInParallel(const std::vector<std::unique_ptr<BaselineDecoder>>& decoders,
                                      const std::vector<MemoryStream>& streams) {
    // Sized before any thread starts, so each thread writes its own element and nothing moves
    // underneath it.
    std::vector<int64_t> pictures(streams.size());
    std::vector<std::thread> threads;
    const auto start = std::chrono::steady_clock::now();
    for (size_t index = 0; index < streams.size(); ++index) {
        threads.emplace_back([&, index] { pictures[index] = decoders[index]->DecodeAll(streams[index]); });
    }
    for (std::thread& thread : threads) thread.join();
    ParallelDecodeResult result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const int64_t count : pictures) result.pictures += count;
    return result;
}

}  // namespace playbackbench
