/*
 * Wraps one libavcodec H.264 context. Packets go in through Send and pictures come out through
 * Receive, one a call; ready_ holds pictures that Send had to take out early to make room. After
 * SendEnd, Receive hands out what is left until it returns false. Flush drops all pending pictures
 * and lets the context take packets again.
 */
#include "outside/zentho/video_decoder.h"

#include <stdexcept>

extern "C" {
#include <libavutil/error.h>
}

#include "foundation/helpers/log.h"

namespace zentho {

// At one decoder a channel, four channels make 8 threads and five make 5.
int DecoderThreadsFor(int channelCount) { return channelCount > 4 ? 1 : 2; }

VideoDecoder::VideoDecoder(int threadCount) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (codec == nullptr) throw std::runtime_error("no H.264 decoder");
    context_ = avcodec_alloc_context3(codec);
    if (context_ == nullptr) throw std::runtime_error("no memory for the H.264 decoder");
    context_->thread_count = threadCount < 1 ? 1 : threadCount;
    if (avcodec_open2(context_, codec, nullptr) < 0) {
        // The destructor does not run when the constructor throws, so the context has to be freed
        // here.
        avcodec_free_context(&context_);
        throw std::runtime_error("the H.264 decoder does not open");
    }
}

VideoDecoder::~VideoDecoder() { avcodec_free_context(&context_); }

void VideoDecoder::LogErrorOnce(const char* what, int error) {
    if (errorLogged_) return;
    errorLogged_ = true;
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    CLog::Write(CLog::GetInstance(), 1, "H.264 decoder: %s failed: %s (later errors of this decoder unlogged)", what,
                text);
}

bool VideoDecoder::Send(const AVPacket& packet) {
    const bool key = (packet.flags & AV_PKT_FLAG_KEY) != 0;
    // A skipped packet counts as success, so the caller simply goes on, but it does not enter the
    // counters.
    if (keyFramesOnly_ && !key) return true;
    int result = avcodec_send_packet(context_, &packet);
    // The decoder wants its pictures taken first: keep them for Receive.
    while (result == AVERROR(EAGAIN)) {
        // Each round takes out one picture and offers the same packet again. If no picture can be
        // had, EAGAIN stays in the result and the send is reported as failed.
        AVFramePtr picture = NewFrame();
        if (!picture || avcodec_receive_frame(context_, picture.get()) < 0) break;
        ready_.push_back(std::move(picture));
        result = avcodec_send_packet(context_, &packet);
    }
    if (result < 0) {
        LogErrorOnce("sending a packet", result);
        return false;
    }
    packetsDecoded_.fetch_add(1, std::memory_order_relaxed);
    if (key) keyPacketsDecoded_.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void VideoDecoder::SendEnd() {
    const int result = avcodec_send_packet(context_, nullptr);
    // AVERROR_EOF only means the end was already sent.
    if (result < 0 && result != AVERROR_EOF) LogErrorOnce("ending the stream", result);
}

bool VideoDecoder::Receive(AVFramePtr& picture) {
    // Pictures set aside by Send are older than those still in the context, so they go out first
    // to keep the order.
    if (!ready_.empty()) {
        picture = std::move(ready_.front());
        ready_.pop_front();
        return true;
    }
    AVFramePtr received = NewFrame();
    if (!received) return false;
    const int result = avcodec_receive_frame(context_, received.get());
    if (result < 0) {
        // EAGAIN asks for more packets and AVERROR_EOF says the decoder is drained; both are
        // normal and stay unlogged.
        if (result != AVERROR(EAGAIN) && result != AVERROR_EOF) LogErrorOnce("decoding a picture", result);
        return false;
    }
    picture = std::move(received);
    return true;
}

void VideoDecoder::Flush() {
    // Without this, a picture from before the flush would be the next one received.
    ready_.clear();
    avcodec_flush_buffers(context_);
}

void VideoDecoder::SetKeyFramesOnly(bool on) {
    keyFramesOnly_ = on;
    context_->skip_frame = on ? AVDISCARD_NONKEY : AVDISCARD_DEFAULT;
}

}  // namespace zentho
