#include "outside/zentho/media/video_decoder.h"

#include <algorithm>
#include <stdexcept>

extern "C" {
#include <libavutil/error.h>
}

#include "foundation/helpers/log.h"
#include "outside/zentho/media/annexb_parameter_sets.h"

namespace zentho {

namespace {

// H.264 holds back at most 16 pictures for reordering; a few more wait in the
// decoding threads.
constexpr size_t kMostUnclaimedTimes = 64;

}  // namespace

int DecoderThreadsFor(int channelCount) { return channelCount > 4 ? 1 : 2; }

VideoDecoder::VideoDecoder(int threadCount) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (codec == nullptr) throw std::runtime_error("no H.264 decoder");
    context_ = avcodec_alloc_context3(codec);
    if (context_ == nullptr) throw std::runtime_error("no memory for the H.264 decoder");
    context_->thread_count = threadCount < 1 ? 1 : threadCount;
    if (avcodec_open2(context_, codec, nullptr) < 0) {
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
    if (keyFramesOnly_ && !key) return true;
    int result = avcodec_send_packet(context_, &packet);
    // The decoder wants its pictures taken first: keep them for Receive.
    while (result == AVERROR(EAGAIN)) {
        AVFramePtr picture = NewFrame();
        if (!picture || avcodec_receive_frame(context_, picture.get()) < 0) break;
        StampPresentationTime(*picture);
        ready_.push_back(std::move(picture));
        result = avcodec_send_packet(context_, &packet);
    }
    // A decoding error comes back with the packet taken; with frame threads
    // it may be an earlier packet's, and this one still gives its picture.
    if (result >= 0 || result == AVERROR_INVALIDDATA) NoteSentTime(packet);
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
    if (result < 0 && result != AVERROR_EOF) LogErrorOnce("ending the stream", result);
}

void VideoDecoder::NoteSentTime(const AVPacket& packet) {
    if (packet.pts == AV_NOPTS_VALUE ||
        AnnexBPictureOf(packet.data, static_cast<size_t>(packet.size)) == FramePicture::None)
        return;
    // Far beyond what a decoder holds back: only packets that failed to
    // decode, in a stream without key pictures, could fill it.
    if (unclaimedTimes_.size() >= kMostUnclaimedTimes)
        unclaimedTimes_.erase(std::min_element(unclaimedTimes_.begin(), unclaimedTimes_.end()));
    unclaimedTimes_.push_back(packet.pts);
}

bool VideoDecoder::Receive(AVFramePtr& picture) {
    if (!ready_.empty()) {
        picture = std::move(ready_.front());
        ready_.pop_front();
        return true;
    }
    AVFramePtr received = NewFrame();
    if (!received) return false;
    const int result = avcodec_receive_frame(context_, received.get());
    if (result < 0) {
        if (result != AVERROR(EAGAIN) && result != AVERROR_EOF) LogErrorOnce("decoding a picture", result);
        return false;
    }
    StampPresentationTime(*received);
    picture = std::move(received);
    return true;
}

// Pictures come out in display order, so the n-th picture out shows at the
// n-th earliest time sent: of the times sent that no picture has taken yet,
// the earliest is this picture's. That holds whether the recorder stored
// decoding-order times or presentation times. A stream without reordering
// keeps libavcodec's time, its own packet's. A packet that holds no picture
// leaves no time (AnnexBPictureOf); one that fails to decode leaves
// one behind until the next key picture, before which everything shown has
// come out, so no earlier time is still owed.
void VideoDecoder::StampPresentationTime(AVFrame& picture) {
    const bool reorders = context_->has_b_frames > 0;
    const int64_t ownTime = picture.pts != AV_NOPTS_VALUE ? picture.pts : picture.best_effort_timestamp;
    if (ownTime != AV_NOPTS_VALUE && (picture.key_frame || !reorders))
        std::erase_if(unclaimedTimes_, [&](int64_t time) { return time < ownTime; });
    if (!reorders || unclaimedTimes_.empty()) {
        std::erase(unclaimedTimes_, ownTime);
        return;
    }
    const auto earliest = std::min_element(unclaimedTimes_.begin(), unclaimedTimes_.end());
    picture.pts = *earliest;
    picture.best_effort_timestamp = *earliest;
    unclaimedTimes_.erase(earliest);
}

void VideoDecoder::Flush() {
    ready_.clear();
    unclaimedTimes_.clear();
    avcodec_flush_buffers(context_);
}

void VideoDecoder::SetKeyFramesOnly(bool on) {
    keyFramesOnly_ = on;
    context_->skip_frame = on ? AVDISCARD_NONKEY : AVDISCARD_DEFAULT;
}

}  // namespace zentho
