// Where the channels of a group lie on the group's time line: each channel's
// start offset from the earliest start, the group's duration, and the master
// channel whose information frames reach the data callback.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/win_types.h"
#include "media_source/zidero.h"

namespace zentho {

struct TimelineChannel {
    bool open = false;
    int64_t startUs = 0;  // local start, µs since 1601
    int64_t offsetUs = 0;
    uint64_t firstPts = 0;
    int64_t durationUs = 0;
};

class GroupTimeline {
public:
    // One entry per position; null for a channel that did not open. `master`
    // is the position of the channel that may carry information frames.
    GroupTimeline(const std::vector<const ZIDERO_FILE_INFO*>& infos, int master);

    const SYSTEMTIME& Start() const { return start_; }
    int64_t DurationUs() const { return durationUs_; }
    int Master() const { return master_; }
    const TimelineChannel& Channel(int position) const { return channels_.at(position); }

    // Group time of a channel's pts, and the pts at a group time.
    int64_t GroupTimeOf(int position, uint64_t pts) const;
    uint64_t PtsAt(int position, int64_t groupUs) const;

private:
    std::vector<TimelineChannel> channels_;
    SYSTEMTIME start_{};
    int64_t durationUs_ = 0;
    int master_ = 0;
};

}  // namespace zentho
