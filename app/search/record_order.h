// The program's lists of found time slots are kept in start order as the
// searches deliver their groups: the folder search, the main window's list
// and the removable-drive copy all insert through this one function.
#pragma once

#include <cstddef>
#include <vector>

#include "app/search/record_file_entry.h"

// Inserts `entry` before the first entry that starts later (to the second,
// CompareSystemTimes), so entries with equal starts keep their arrival order.
// Returns the entry's index.
size_t InsertByStartTime(std::vector<RecordFileEntry>& entries, const RecordFileEntry& entry);
