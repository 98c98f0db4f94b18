// Owning pointers for the FFmpeg objects the engine passes between its parts.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace zentho {

struct AVPacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct AVFrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

using AVPacketPtr = std::unique_ptr<AVPacket, AVPacketFree>;
using AVFramePtr = std::unique_ptr<AVFrame, AVFrameFree>;

// Empty objects; null only when memory runs out.
inline AVPacketPtr NewPacket() { return AVPacketPtr(av_packet_alloc()); }
inline AVFramePtr NewFrame() { return AVFramePtr(av_frame_alloc()); }

// A new reference to the same picture buffers (av_frame_ref); null on failure.
inline AVFramePtr ReferenceFrame(const AVFrame& frame) {
    AVFramePtr copy = NewFrame();
    if (copy && av_frame_ref(copy.get(), &frame) < 0) copy.reset();
    return copy;
}

}  // namespace zentho
