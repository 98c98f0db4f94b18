// Sound and information frames held until the video written reaches their
// time, so that an output behind an encoder's delay still gets its frames in
// time order.
#pragma once

#include <cstdint>
#include <deque>

#include "outside/zentho/convert/convert_output.h"
#include "outside/zentho/read/channel_reader.h"

namespace zentho {

// Writes a sound or information frame as read; times are µs from the
// output start.
bool WriteExtraFrame(ConvertOutput& output, const MediaFrame& frame, int64_t timeUs);

class TimedFrames {
public:
    // Kept in time order; frames of one time stay in the order added.
    void Add(int64_t timeUs, MediaFrame frame);
    // Writes the frames due by `videoUs`; false when a write fails.
    bool WriteDue(ConvertOutput& output, int64_t videoUs);
    bool WriteAll(ConvertOutput& output);

private:
    struct Timed {
        int64_t timeUs = 0;
        MediaFrame frame;
    };
    bool WriteWhile(ConvertOutput& output, bool all, int64_t videoUs);

    std::deque<Timed> frames_;
};

}  // namespace zentho
