// Texts and values the telemetry views make from a frame's readings: the
// speed text, the sensor axis scaled to a byte and the names of alarm types.
// Pure functions apart from the language texts they read; any thread.
#pragma once

#include <QString>

#include <cstdint>

#include "app/alarm_type_code.h"
#include "plugins/common/zidero.h"

// "%d.%d" of tenths / 10 and tenths % 10, then " mp/h" for a non-zero flag,
// else " km/h".
QString FormatSpeedText(int tenths, int unitFlag);

// The fix's longitude and latitude as "%.07f" texts; false for an invalid
// fix, leaving the texts alone. Map type 3, and types 0 and 9 with the fix
// switch on, need the map view's coordinate correction, which this build
// does not have: such a fix also gives false (with one log line), so
// uncorrected numbers are never shown as corrected ones.
bool FormatGpsPosition(const ZIDERO_GPS_INFO& gps, QString& longitude, QString& latitude);

// The compass sector 0..7 of a heading in whole degrees: (degrees + 22) / 45,
// truncated toward zero, lowest three bits.
int HeadingToCompassIndex(int degrees);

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
