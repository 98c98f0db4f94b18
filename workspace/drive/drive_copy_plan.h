// Which files a removable drive's copy takes: every record file of the
// drive's alarm time slots, each to the target folder under its own name.
// Pure; any thread.
#pragma once

#include <string>
#include <vector>

#include "app/search/record_file_entry.h"
#include "media_source/zidero.h"

struct DriveCopyPair {
    std::string source;
    std::string destination;
};

struct DriveCopyPlan {
    std::vector<DriveCopyPair> pairs;
    // Groups passed over: their channel count does not fit the path table.
    int skippedGroups = 0;
};

// The alarm slots of `found` (alarmFlag 1), in their order.
std::vector<RecordFileEntry> AlarmSlotsOf(const std::vector<RecordFileEntry>& found);

// For each slot and each of its `count` paths whose file name is a record
// name: the path and `target` (ending in '/') followed by that name. A slot
// whose count exceeds the 16 paths is skipped with a log line; a path
// without its terminator names nothing.
DriveCopyPlan MakeDriveCopyPlan(const std::vector<RecordFileEntry>& alarmSlots, const std::string& target);
