// What a conversion did with the pictures of one source channel: how many
// it read that belong to its range and how many of those it wrote, so that
// an output missing any of them is never taken for whole.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "outside/zentho/read/channel_reader.h"
#include "outside/zentho/read/group_timeline.h"

namespace zentho {

// The group times a conversion covers: [startUs, endUs), and for a range
// that runs to the recording's end every picture from the start on, however
// late its time.
struct PictureRange {
    int64_t startUs = 0;
    int64_t endUs = 0;
    bool toEnd = false;

    bool Holds(int64_t groupUs) const { return groupUs >= startUs && (toEnd || groupUs < endUs); }
};

struct PictureCount {
    int64_t read = 0;     // pictures read that the range holds
    int64_t written = 0;  // of those, written (for a composed output: placed in their cell)
    std::optional<int64_t> lastWrittenUs;  // group time of the last picture written

    void Read(const PictureRange& range, int64_t groupUs) {
        if (range.Holds(groupUs)) ++read;
    }
    void Written(const PictureRange& range, int64_t groupUs) {
        if (!range.Holds(groupUs)) return;
        ++written;
        lastWrittenUs = groupUs;
    }
};

// How many pictures in a row past the end of a range that does not run to
// the recording's end are read before the rest is taken to lie past it too.
inline constexpr int kPicturesReadPastEnd = 50;

// Reads on from where `reader` stands, counting the pictures the range holds,
// to the end of the data for a range that runs to the recording's end, else
// until kPicturesReadPastEnd pictures in a row lie past its end. Stops early
// when `stopped` says so.
void CountRestOfRange(ChannelReader& reader, const GroupTimeline& timeline, int position, const PictureRange& range,
                      PictureCount& count, const std::function<bool()>& stopped);

}  // namespace zentho
