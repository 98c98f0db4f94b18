// Making the program's record of a found time slot from the engine's group.
#pragma once

#include "app/search/record_file_entry.h"

// Fills entry.group from `group` field by field and clears entry.name;
// entry.state is left as it was. A path with no terminator within its 260
// bytes is malformed outside data: that slot gets an empty path and a trace
// line, never a cut one.
void CopyFileGroup(RecordFileEntry& entry, const ZIDERO_FILE_GROUP& group);
