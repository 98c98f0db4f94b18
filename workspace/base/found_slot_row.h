// The fields of a found time slot that its row in the file list shows, kept
// beside the slot's entry. An entry is 4,860 bytes and a row reads five
// places of it, so filling the list from entries reads a few lines of every
// entry, each on pages of its own; from these 28-byte records it reads one
// run of memory.
// The open worker makes each record as it inserts the entry, while the entry
// is hot. Plain values: any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "app/search/record_file_entry.h"

struct FoundSlotRow {
    SYSTEMTIME start;
    uint32_t durationMs;
    uint32_t channels;
    bool alarmName;  // the first path names an alarm recording
    bool alarmFlag;
    bool ioNamed;  // the slot carries input names
    bool played;

    static FoundSlotRow Of(const RecordFileEntry& entry);
};

// The rows of `entries`, in their order: for a list made without them (a
// filtered list, a test's).
std::vector<FoundSlotRow> FoundSlotRowsOf(const std::vector<RecordFileEntry>& entries);
