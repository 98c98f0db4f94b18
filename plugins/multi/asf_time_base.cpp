#include "plugins/multi/asf_time_base.h"

namespace {

constexpr uint64_t kPrerollUs = kRecorderPrerollMs * 1000;
// The recorders count a duration as its whole seconds less these, not the
// whole preroll.
constexpr uint32_t kDurationSecondsDropped = 9;

}  // namespace

uint64_t PtsFromContainerTime(uint64_t containerMs) {
    const uint64_t us = containerMs * 1000;
    return us > kPrerollUs ? us - kPrerollUs : 0;
}

uint64_t ContainerSeekTime(uint64_t pts, uint64_t firstPts) {
    return (pts < firstPts ? 0 : (pts - firstPts) / 1000) + kRecorderPrerollMs;
}

uint32_t RecordingDurationMs(int hours, int minutes, int seconds) {
    const int64_t total = int64_t{hours} * 3600 + int64_t{minutes} * 60 + seconds;
    const int64_t counted = total > kDurationSecondsDropped ? total - kDurationSecondsDropped : total;
    return static_cast<uint32_t>(counted * 1000);
}
