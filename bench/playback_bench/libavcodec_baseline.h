// Plain libavcodec over streams in memory: the baseline the engine is
// measured against. Each decoder is set up as the engine sets up its own:
// H.264, the engine's number of decoding threads, every other option at its
// default.
#pragma once

#include <QSize>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/playback_bench/memory_stream.h"

struct SwsContext;

namespace playbackbench {

class BaselineDecoder {
public:
    // With a `scaleTo` size, every picture out is also scaled to it as RGB32
    // through libswscale (fast bilinear, one cached context), the engine's
    // rendering without the engine. Throws std::runtime_error when the
    // decoder does not open.
    explicit BaselineDecoder(int threads, QSize scaleTo = QSize());
    ~BaselineDecoder();
    BaselineDecoder(const BaselineDecoder&) = delete;
    BaselineDecoder& operator=(const BaselineDecoder&) = delete;

    // Every packet of the stream, then the pictures still inside; the number
    // of pictures out.
    int64_t DecodeAll(const MemoryStream& stream);
    // Forgets what was sent, then decodes from the key picture at or before
    // `picture` until `picture` comes out. False when it never does.
    bool DecodeTo(const MemoryStream& stream, int picture);

private:
    // One packet (null: the end) and the pictures it lets out, each handed
    // to `seen`; false when `seen` asks to stop.
    template <typename Seen>
    bool Send(const AVPacket* packet, Seen&& seen);

    void Scale(const AVFrame& picture);

    AVCodecContext* context_ = nullptr;
    zentho::AVFramePtr picture_ = zentho::NewFrame();  // reused for every picture out
    const QSize scaleTo_;
    SwsContext* scaler_ = nullptr;
    std::vector<uint8_t> scaled_;
};

struct ParallelDecodeResult {
    double seconds = 0;
    int64_t pictures = 0;
};

// Each stream through its own decoder on a thread of its own, all at once;
// timed from the start of the threads to the last join.
ParallelDecodeResult DecodeInParallel(const std::vector<std::unique_ptr<BaselineDecoder>>& decoders,
                                      const std::vector<MemoryStream>& streams);

}  // namespace playbackbench
