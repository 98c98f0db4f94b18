// The sound track of a converted file: the recorder's sound copied into an
// AVI as it is coded (G.726 without the recorders' block heads), or
// re-encoded as AAC for MP4, which has no mapping for those codings. A
// silent stretch is filled only up to the sound's next frame, one AAC frame
// at a time, so a stop is seen while it is filled.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "outside/zentho/convert/aac_encoder.h"
#include "outside/zentho/media/audio_decoder.h"
#include "outside/zentho/media/audio_format.h"

namespace zentho {

class MuxerOutput;

class SoundTrack {
public:
    // True when the job was stopped: packets are no longer written.
    using StopCheck = std::function<bool()>;

    // Null (and logged) when `format` cannot go into a file of that kind.
    // `firstFrame` is a sound frame as read, which tells the G.726 packing
    // and, when the format does not, its rate.
    static std::unique_ptr<SoundTrack> ForMp4(const AudioFormat& format, StopCheck stopped);
    static std::unique_ptr<SoundTrack> ForAvi(const AudioFormat& format, const std::vector<uint8_t>& firstFrame);
    ~SoundTrack();
    SoundTrack(const SoundTrack&) = delete;
    SoundTrack& operator=(const SoundTrack&) = delete;

    const AVCodecParameters& Parameters() const { return *parameters_; }
    // One frame as read, due `atUs` after the output start.
    bool Write(MuxerOutput& muxer, const uint8_t* data, size_t size, int64_t atUs);
    bool Finish(MuxerOutput& muxer);

private:
    SoundTrack();

    AVCodecParameters* parameters_ = nullptr;
    std::unique_ptr<AudioDecoder> decoder_;  // MP4
    std::unique_ptr<AacEncoder> encoder_;    // MP4
    StopCheck stopped_;                      // MP4
    bool stripBlockHeads_ = false;           // AVI G.726
    int bitsPerSample_ = 8;                  // AVI
    int64_t nextSample_ = 0;                 // AVI: where the next copied frame goes at the earliest
    std::vector<int16_t> samples_;
    std::vector<uint8_t> payload_;
};

}  // namespace zentho
