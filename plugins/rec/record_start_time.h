// The start of a record file from the parser's start fields.
#pragma once

#include "backends/record_parser/include/recolt.h"
#include "platform/core/win_types.h"

// False, `out` untouched, when the fields hold no calendar date and time of
// day (a file without a start text leaves them as the caller preset them).
bool RecordStartTime(const QAN_RP_FILE_INFO& info, SYSTEMTIME& out);
