/*
 * Keeps the key frames met so far in one vector ordered by offset. Add preserves that order and
 * skips an offset already present; Near searches the same vector by time.
 */
#include "plugins/h264/key_frame_table.h"

#include <algorithm>

void KeyFrameTable::Add(uint64_t offset, uint64_t time) {
    // Entries hold 32-bit offsets; a larger one would be cut to a wrong position.
    if (offset > UINT32_MAX) return;
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), offset,
                                     [](const Entry& e, uint64_t o) { return e.offset < o; });
    if (at != entries_.end() && at->offset == offset) return;
    entries_.insert(at, Entry{static_cast<uint32_t>(offset), time});
}

std::optional<KeyFrameTable::Entry> KeyFrameTable::Near(uint64_t time, uint64_t window) const {
    // File order is time order: binary search by time.
    const auto after = std::upper_bound(entries_.begin(), entries_.end(), time,
                                        [](uint64_t t, const Entry& e) { return t < e.time; });
    // The entry before `after` is never later than `time`, so the subtraction cannot wrap. With
    // entries at 10 and 20 and a window of 5, time 14 gives 10, while 16 gives 20.
    if (after != entries_.begin() && time - std::prev(after)->time <= window) return *std::prev(after);
    if (after != entries_.end() && after->time - time <= window) return *after;
    return std::nullopt;
}
