// FFmpeg's native AAC encoder for a converted file's sound: 16-bit mono
// samples at 8 kHz in, packets in the encoder's time base (one tick a sample).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "outside/zentho/media/av_pointers.h"

namespace zentho {

class AacEncoder {
public:
    using PacketSink = std::function<bool(AVPacket&)>;

    // Throws std::runtime_error when the encoder cannot be made.
    AacEncoder();
    ~AacEncoder();
    AacEncoder(const AacEncoder&) = delete;
    AacEncoder& operator=(const AacEncoder&) = delete;

    // What the output's track is made from (global header set).
    const AVCodecContext& Context() const { return *context_; }
    // Samples from sample `at` on: a later start leaves silence before it,
    // encoded as it is made; an earlier one follows what came before, since
    // some readers stamp every sound frame with the last picture's time.
    // False when writing fails or the sink refuses a packet.
    bool Add(int64_t at, const std::vector<int16_t>& samples, const PacketSink& sink);
    // Encodes what is left and drains the encoder.
    bool Finish(const PacketSink& sink);

private:
    bool EncodeFrame(int count, const PacketSink& sink);
    bool Drain(const PacketSink& sink);

    AVCodecContext* context_ = nullptr;
    AVFramePtr frame_;
    AVPacketPtr packet_;
    std::vector<int16_t> pending_;
    int64_t pendingStart_ = -1;  // sample index of pending_[0]; -1 before the first sample
};

}  // namespace zentho
