// Alarm and record types of recordings and events.
#pragma once

using AlarmTypeCode = int;

// Inputs 1 to 16, four further alarm kinds, further event kinds, and the
// entry that stands for every type in the lists.
inline constexpr AlarmTypeCode kFirstInputAlarm = 1001;
inline constexpr AlarmTypeCode kLastInputAlarm = 1016;
inline constexpr AlarmTypeCode kFirstFurtherAlarm = 1017;
inline constexpr AlarmTypeCode kLastFurtherAlarm = 1020;
inline constexpr AlarmTypeCode kFirstEventAlarm = 1101;
inline constexpr AlarmTypeCode kLastEventAlarm = 1114;
inline constexpr AlarmTypeCode kAllAlarmTypes = -1;
