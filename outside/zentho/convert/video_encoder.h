// The encoder of composed or colour-adjusted pictures: H.264 through
// libx264 (preset veryfast, no B-frames, a key frame every `gop` pictures and
// nowhere else), or FFmpeg's own MPEG-4 video encoder when FFmpeg has no
// libx264. H.264 keeps its parameter sets in the stream, before every key
// frame (what recorder files and the copy path carry); MPEG-4 puts its
// header into the track's extradata.
#pragma once

#include <cstdint>
#include <vector>

#include "outside/zentho/convert/muxer_output.h"
#include "outside/zentho/media/av_pointers.h"

namespace zentho {

// Whether conversions can encode H.264.
bool Libx264Available();
// Tests: conversions from now on act as if FFmpeg had no libx264.
void SetLibx264MissingForTests(bool missing);

struct EncoderSettings {
    int width = 0;
    int height = 0;
    double frameRate = 25;
    int gop = 250;
};

class VideoEncoder {
public:
    // Throws std::runtime_error when no encoder opens.
    explicit VideoEncoder(const EncoderSettings& settings);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    AVCodecID Codec() const;
    // The track's header for MPEG-4; empty for H.264.
    std::vector<uint8_t> Extradata() const;
    // One YUV 4:2:0 picture of the settings' size, numbered `index` (rising);
    // null ends the stream. False on an encoder error.
    bool Send(const AVFrame* picture, int64_t index);
    // One packet, its pts the index of its picture; false when none is ready.
    bool Receive(AVPacketPtr& packet);

private:
    AVCodecContext* context_ = nullptr;
    AVFramePtr frame_;  // the reference handed to the encoder
};

// The track of an encoder's pictures, told by its first packet: H.264's
// parameter sets from the packet, MPEG-4's header from the encoder.
VideoTrack EncodedTrack(const VideoEncoder& encoder, const EncoderSettings& settings, const AVPacket& first);

}  // namespace zentho
