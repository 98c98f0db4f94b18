#include "workspace/wall/slot_lookup.h"

#include <algorithm>
#include <cstring>

#include "foundation/time_format.h"
#include "platform/core/ascii_case.h"

namespace wall {

std::optional<SlotAtTime> FindSlotAtTime(const std::vector<RecordFileEntry>& list, int64_t localTime) {
    std::optional<SlotAtTime> nearby;
    for (size_t i = 0; i < list.size(); ++i) {
        const ZIDERO_FILE_GROUP& group = list[i].group;
        const int64_t start = SystemTimeToTimeT(group.start);
        if (start < 0) {
            continue;
        }
        const int64_t end = start + (static_cast<int64_t>(group.durationMs) + 999) / 1000;
        const SlotAtTime slot{static_cast<int>(i), std::max<int64_t>(localTime - start, 0)};
        if (start <= localTime && localTime <= end) {
            return slot;
        }
        if (start - kSlotNearbySeconds <= localTime && localTime <= end + kSlotNearbySeconds) {
            nearby = slot;
        }
    }
    return nearby;
}

int FindSlotByPath(const std::vector<RecordFileEntry>& list, std::string_view path) {
    if (path.empty()) {
        return -1;
    }
    const auto sameFolded = [](char a, char b) { return core::FoldAscii(a) == core::FoldAscii(b); };
    for (size_t i = 0; i < list.size(); ++i) {
        const ZIDERO_FILE_GROUP& group = list[i].group;
        const uint32_t used = std::min<uint32_t>(group.count, 16);
        for (uint32_t c = 0; c < used; ++c) {
            const char* field = group.paths[c];
            const std::string_view channelPath(field, strnlen(field, sizeof(group.paths[c])));
            if (std::equal(channelPath.begin(), channelPath.end(), path.begin(), path.end(), sameFolded)) {
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

}  // namespace wall
