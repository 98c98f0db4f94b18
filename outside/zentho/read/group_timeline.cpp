/*
 * Lays channels that started at different moments on one time line in microseconds, with the
 * earliest start as zero. The constructor works out each open channel's offset and the group's
 * length; the two conversions then need only that offset and the channel's first pts.
 */
#include "outside/zentho/read/group_timeline.h"

#include <algorithm>
#include <climits>

#include "platform/core/clock.h"

namespace zentho {

namespace {

int64_t LocalStartUs(const SYSTEMTIME& start) {
    FILETIME fileTime{};
    if (!SystemTimeToFileTime(&start, &fileTime)) return 0;
    // A FILETIME counts steps of 100 ns, ten to a microsecond.
    return static_cast<int64_t>(fileTime.ticks / 10);
}

int64_t DurationUsOf(const ZIDERO_FILE_INFO& info) {
    if (info.durationMs != 0) return int64_t{info.durationMs} * 1000;
    if (info.lastPts > info.firstPts) return static_cast<int64_t>(info.lastPts - info.firstPts);
    return 0;
}

}  // namespace

GroupTimeline::GroupTimeline(const std::vector<const ZIDERO_FILE_INFO*>& infos, int master)
    : channels_(infos.size()), master_(master) {
    int64_t earliest = INT64_MAX;
    for (size_t i = 0; i < infos.size(); ++i) {
        if (!infos[i]) continue;
        TimelineChannel& channel = channels_[i];
        channel.open = true;
        channel.startUs = LocalStartUs(infos[i]->start);
        channel.firstPts = infos[i]->firstPts;
        channel.durationUs = DurationUsOf(*infos[i]);
        if (channel.startUs < earliest) {
            earliest = channel.startUs;
            start_ = infos[i]->start;
        }
    }
    // Offsets need the earliest start, known only after the first pass. Starts at 10 s and 12 s,
    // each 5 s long, give offsets 0 and 2 s and a group duration of 7 s.
    for (TimelineChannel& channel : channels_) {
        if (!channel.open) continue;
        channel.offsetUs = channel.startUs - earliest;
        durationUs_ = std::max(durationUs_, channel.offsetUs + channel.durationUs);
    }
}

int64_t GroupTimeline::GroupTimeOf(int position, uint64_t pts) const {
    const TimelineChannel& channel = channels_.at(position);
    return channel.offsetUs + static_cast<int64_t>(pts - channel.firstPts);
}

uint64_t GroupTimeline::PtsAt(int position, int64_t groupUs) const {
    const TimelineChannel& channel = channels_.at(position);
    // A group time before the channel starts gives its first pts: with an offset of 2 s, 1 s maps
    // to firstPts and 3 s to firstPts plus 1 s.
    return channel.firstPts + static_cast<uint64_t>(std::max<int64_t>(groupUs - channel.offsetUs, 0));
}

}  // namespace zentho
