// libavcodec's H.264 decoder for one channel, with the counts the session
// reports. A decoder error is logged once per decoder and the packet skipped.
// Every picture it gives carries its presentation time in pts (and
// best_effort_timestamp): recorders store the times of a stream with
// B-pictures in decoding order, so the decoder's reordered packet time would
// put a B-picture on a later picture's time.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

#include "outside/zentho/media/av_pointers.h"

namespace zentho {

// Decoding threads per channel for a group of `channelCount`: two while
// the channels leave cores to spare, one when there are more than four.
int DecoderThreadsFor(int channelCount);

class VideoDecoder {
public:
    // `threadCount` decoding threads (DecoderThreadsFor).
    // Throws std::runtime_error when the decoder cannot be made.
    explicit VideoDecoder(int threadCount);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Decodes one packet; a non-key packet in key-frame-only mode is dropped
    // unsent (true). False on a decoder error.
    bool Send(const AVPacket& packet);
    // The end of the stream: the pictures still inside come out through
    // Receive. Flush before sending again.
    void SendEnd();
    // One decoded picture, if any. Call until false after each Send: with
    // more than one thread a picture may come out one or more packets late.
    bool Receive(AVFramePtr& picture);
    // Forgets everything sent (a seek).
    void Flush();

    // Only key packets are decoded (skip_frame = AVDISCARD_NONKEY).
    void SetKeyFramesOnly(bool on);
    bool KeyFramesOnly() const { return keyFramesOnly_; }

    // Packets handed to the decoder since it was made, and the key ones of
    // them; readable from any thread.
    int64_t PacketsDecoded() const { return packetsDecoded_.load(std::memory_order_relaxed); }
    int64_t KeyPacketsDecoded() const { return keyPacketsDecoded_.load(std::memory_order_relaxed); }

private:
    void LogErrorOnce(const char* what, int error);
    // Keeps the time of a packet the decoder took, unless it holds no picture.
    void NoteSentTime(const AVPacket& packet);
    // Gives a picture just out of libavcodec the earliest time sent and not
    // yet given (see the .cpp).
    void StampPresentationTime(AVFrame& picture);

    AVCodecContext* context_ = nullptr;
    std::deque<AVFramePtr> ready_;  // taken out to make room for a packet
    std::vector<int64_t> unclaimedTimes_;  // of the packets sent whose pictures have not come out
    bool keyFramesOnly_ = false;
    bool errorLogged_ = false;
    std::atomic<int64_t> packetsDecoded_{0};
    std::atomic<int64_t> keyPacketsDecoded_{0};
};

}  // namespace zentho
