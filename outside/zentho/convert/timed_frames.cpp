/*
 * Keeps sound and information frames in a queue sorted by time and writes them from its front,
 * either up to a given video time or until none is left.
 */
#include "outside/zentho/convert/timed_frames.h"

#include <algorithm>
#include <utility>

namespace zentho {

bool WriteExtraFrame(ConvertOutput& output, const MediaFrame& frame, int64_t timeUs) {
    if (frame.kind == MediaFrame::Kind::Audio)
        return output.WriteSound(frame.packet->data, static_cast<size_t>(frame.packet->size), timeUs);
    return output.WriteInfo(frame.info, timeUs);
}

void TimedFrames::Add(int64_t timeUs, MediaFrame frame) {
    // The place is after the last frame of the same or an earlier time: adding 20 to 10, 20, 30
    // puts it just before 30.
    const auto place = std::upper_bound(frames_.begin(), frames_.end(), timeUs,
                                        [](int64_t time, const Timed& other) { return time < other.timeUs; });
    frames_.insert(place, Timed{timeUs, std::move(frame)});
}

bool TimedFrames::WriteDue(ConvertOutput& output, int64_t videoUs) { return WriteWhile(output, false, videoUs); }

bool TimedFrames::WriteAll(ConvertOutput& output) { return WriteWhile(output, true, 0); }

bool TimedFrames::WriteWhile(ConvertOutput& output, bool all, int64_t videoUs) {
    while (!frames_.empty() && (all || frames_.front().timeUs <= videoUs)) {
        // A frame leaves the queue only once written, so after a failure it is still at the front.
        if (!WriteExtraFrame(output, frames_.front().frame, frames_.front().timeUs)) return false;
        frames_.pop_front();
    }
    return true;
}

}  // namespace zentho
