// Finding the found time slot that holds a local time or a channel file, as
// the wall plays a slot chosen by time or by name. Pure functions of the list.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/search/record_file_entry.h"
#include "media_source/zidero.h"

namespace wall {

// A slot to play and how far into it, in seconds (0 when the time lies
// before the slot's start).
struct SlotAtTime {
    int index = -1;
    int64_t offsetSeconds = 0;
};

// Slots within this many seconds of a time that none holds are still taken.
inline constexpr int64_t kSlotNearbySeconds = 300;

// The first slot in list order whose span, start to start plus the duration
// rounded up to whole seconds (both ends included), holds `localTime`;
// otherwise the last slot whose span widened by kSlotNearbySeconds on both
// sides holds it; none otherwise. A slot whose start is no valid time is
// never taken.
std::optional<SlotAtTime> FindSlotAtTime(const std::vector<RecordFileEntry>& list, int64_t localTime);

// The index of the first slot whose used channel paths contain `path`,
// compared with ASCII case folded; -1 when none does or the path is empty.
// The slot's channel count comes from recordings: only the sixteen path
// fields exist, whatever it says.
int FindSlotByPath(const std::vector<RecordFileEntry>& list, std::string_view path);

}  // namespace wall
