// Texts and values the telemetry views make from a frame's readings: speed,
// heading and distance texts, the sensor axis scaled to a byte, the names of
// alarm types, the vehicle's states and the map's rich-text tip. Pure
// functions apart from the language texts they read; any thread.
#pragma once

#include <QString>

#include <cstdint>

#include "app/alarm_type_code.h"
#include "platform/core/win_types.h"
#include "media_source/zidero.h"

// "%d.%d" of tenths / 10 and tenths % 10, then " mp/h" for a non-zero flag,
// else " km/h".
QString FormatSpeedText(int tenths, int unitFlag);

// The compass sector 0..7 of a heading in whole degrees, sector n covering
// the 45 degrees centred on n * 45.
int HeadingToCompassIndex(int degrees);
// The word of that sector.
QString FormatCompassText(int degrees);
// The sector's word, or the "no heading" word when `valid` is 0.
QString FormatHeadingText(int valid, int degrees);
// "12.30 km/h(<heading word>)"; for unit flag 1 the miles are whole units
// ("12.00 mp/h"), as the recorders report them.
QString FormatTipSpeedText(int tenths, int unitFlag, int headingValid, int degrees);
// "12.35 km" of a distance in metres ("mp" for unit flag 1), divided in
// single precision.
QString FormatDistanceText(uint32_t metres, uint32_t unitFlag);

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

// Appends the words of the switch and the three states of `status` to
// `stateList`, comma-separated. The recorders report no alarm states here,
// so `alarmList` is left as it is.
void CollectStateTexts(const ZIDERO_EXTRA_INFO& status, QString& stateList, QString& alarmList);

// The map's tip for one fix: lines of "<span class ='b'>label:</span>value<br/>"
// (time, distance when reported, speed, `extra`, position, alarms, states).
// Labels and values are escaped, since the driver's text comes from the
// recording and the tip is shown as rich text.
QString FormatGpsTip(const ZIDERO_GPS_INFO& gps, const ZIDERO_EXTRA_INFO& status, const SYSTEMTIME& time,
                     const QString* extra);

// Appends an ANSI text to `text` and returns it.
QString& CStringAppendA(QString& text, const char* ansi);
