// The rows of event types the criteria page offers: one display text per
// event code found in the recorder logs. Pure; any thread.
#pragma once

#include <QString>

#include <map>

#include "app/alarm_type_code.h"
#include "media_source/zidero.h"

// Event code to its display text.
using EventRowMap = std::map<AlarmTypeCode, QString>;

// Codes above this one name log entries that are no event type.
inline constexpr AlarmTypeCode kLastEventRowCode = 2000;

// Adds (or renames) the row of the event's code when the code is at most
// kLastEventRowCode. Inputs 1001 to 1016 are named by the customisation,
// falling back on the recording's own input names.
void AddEventRow(EventRowMap& rows, const ZIDERO_EVENT_INFO& event, const ZIDERO_IO_NAME& ioNames);
