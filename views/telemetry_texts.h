// Texts and values the telemetry views make from a frame's readings: the
// speed text, the sensor axis scaled to a byte and the names of alarm types.
// Pure functions apart from the language texts they read; any thread.
#pragma once

#include <QString>

#include <cstdint>

#include "app/alarm_type_code.h"

// "%d.%d" of tenths / 10 and tenths % 10, then " mp/h" for a non-zero flag,
// else " km/h".
QString FormatSpeedText(int tenths, int unitFlag);

// 127 + (-axis / scale) * 25.4, clamped to 0..255; the negation stays in
// 16 bits, as the recorders' readers compute it. A scale of 0 means no
// reading and gives 127.
double ScaleAccelToByte(int16_t axis, int16_t scale);

// The display name of an event or alarm type. Inputs 1 to 8 carry `custom`
// (or "I/O_<n>" when it is empty) before the alarm word.
QString FormatAlarmTypeName(AlarmTypeCode code, const QString& custom = {});
// The same with a UTF-8 name read from a recording's field: null or empty
// means none, and at most 260 bytes of it are read.
QString FormatAlarmTypeNameA(AlarmTypeCode code, const char* name);
