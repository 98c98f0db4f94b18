// Where the frames of a conversion go, in time order: a container file
// written by libavformat, or a recorder file written by a module's writer.
#pragma once

#include <cstdint>
#include <vector>

#include "outside/zentho/convert/muxer_output.h"
#include "outside/zentho/media/av_pointers.h"

namespace zentho {

// How far a sound or information frame may run ahead of the pictures
// written: one further ahead carries a wrong (late) time stamp, and
// following it would fill the time between with silence.
inline constexpr int64_t kMaxLeadOverPicturesUs = 1000000;

class ConvertOutput {
public:
    virtual ~ConvertOutput() = default;

    // Describes the tracks before the first frame: the video, and the sound
    // by its first frame as read (empty: the output has no sound).
    // `startGroupUs` is where on the group's time line the output starts.
    virtual bool Open(const VideoTrack& video, const std::vector<uint8_t>& firstSound, int64_t startGroupUs) = 0;
    // Times are µs from the output start.
    virtual bool WriteVideo(const AVPacket& packet, bool key, int64_t timeUs) = 0;
    virtual bool WriteSound(const uint8_t* data, size_t size, int64_t timeUs) = 0;
    // An information record as read (the bytes of a ZIDERO_EXT_INFO).
    virtual bool WriteInfo(const std::vector<uint8_t>& record, int64_t timeUs) = 0;
    // Whether WriteInfo keeps anything: conversions read information frames
    // only for such outputs.
    virtual bool TakesInfo() const = 0;
    // Completes the file; false when it is not whole.
    virtual bool Finish() = 0;
};

}  // namespace zentho
