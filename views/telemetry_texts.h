// Texts and values the telemetry views make from a frame's readings: the
// speed text and the sensor axis scaled to a byte. Pure functions, any thread.
#pragma once

#include <QString>

#include <cstdint>

// "%d.%d" of tenths / 10 and tenths % 10, then " mp/h" for a non-zero flag,
// else " km/h".
QString FormatSpeedText(int tenths, int unitFlag);

// 127 + (-axis / scale) * 25.4, clamped to 0..255; the negation stays in
// 16 bits, as the recorders' readers compute it. A scale of 0 means no
// reading and gives 127.
double ScaleAccelToByte(int16_t axis, int16_t scale);
