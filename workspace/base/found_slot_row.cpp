#include "workspace/base/found_slot_row.h"

#include <cstring>
#include <string_view>

#include "texts/gps_tool.h"

namespace {

// Entries lie 4,860 bytes apart, each on pages of its own, and a row reads
// four or five lines of one (the path may cross into a second line), each a
// cache miss: read from a list made earlier, they are fetched far enough
// ahead for the page walk and the fetch to end before the row is made, past
// the caches (read once, they need not stay).
constexpr size_t kEntriesFetchedAhead = 32;

void FetchRowFields(const RecordFileEntry& entry) {
    __builtin_prefetch(entry.group.paths[0], 0, 0);
    __builtin_prefetch(entry.group.paths[0] + 64, 0, 0);
    __builtin_prefetch(&entry.group.count, 0, 0);
    __builtin_prefetch(&entry.group.ioNames.count, 0, 0);
    __builtin_prefetch(&entry.state, 0, 0);
}

}  // namespace

FoundSlotRow FoundSlotRow::Of(const RecordFileEntry& entry) {
    const ZIDERO_FILE_GROUP& group = entry.group;
    // The path field need not end in a NUL.
    const std::string_view firstPath(group.paths[0], strnlen(group.paths[0], sizeof group.paths[0]));
    return {group.start,
            group.durationMs,
            group.count,
            CGPSTool::IsAlarmRecordFile(firstPath),
            group.alarmFlag != 0,
            group.ioNames.count > 0,
            entry.state == 1};
}

std::vector<FoundSlotRow> FoundSlotRowsOf(const std::vector<RecordFileEntry>& entries) {
    std::vector<FoundSlotRow> rows;
    rows.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i + kEntriesFetchedAhead < entries.size()) FetchRowFields(entries[i + kEntriesFetchedAhead]);
        rows.push_back(FoundSlotRow::Of(entries[i]));
    }
    return rows;
}
