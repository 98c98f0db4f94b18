// Owning pointers for the FFmpeg objects the engine passes between its parts.
#pragma once

#include <cstdint>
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

// The reader's time stamp a decoded picture carries.
inline uint64_t PictureSourcePts(const AVFrame& picture) {
    return static_cast<uint64_t>(picture.pts != AV_NOPTS_VALUE ? picture.pts : picture.best_effort_timestamp);
}

}  // namespace zentho
