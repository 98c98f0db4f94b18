// What the engine thread makes of one played frame's information: the GPS,
// sensor and status blocks, each copied into its own record and posted to
// the main window. Nothing else runs on the engine thread; a post that
// fails (the window began to close) frees its record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/win_types.h"
#include "platform/gui/app_message.h"
#include "media_source/zidero.h"

// The frame's 64-bit time stamp in microseconds, in its low and high halves
// as the engine passes them; the curves take it as the sample's time.
struct EngineTimePair {
    int time1 = 0;
    int time2 = 0;

    uint64_t Stamp() const { return uint64_t{static_cast<uint32_t>(time2)} << 32 | static_cast<uint32_t>(time1); }
};

// WM_PLAYER_GPS's payload: the fix and the tick at posting.
struct GpsRecord {
    ZIDERO_GPS_INFO gps{};
    DWORD tick = 0;
};

// WM_PLAYER_SENSOR's payload.
struct SensorRecord {
    ZIDERO_SENSOR_INFO sensor{};
    EngineTimePair pair;
};

// WM_PLAYER_STATUS's payload.
struct StatusRecord {
    ZIDERO_EXTRA_INFO extra{};
    EngineTimePair pair;
};

// Posts one record per flagged block of the `size` bytes at `info`, in the
// order GPS, sensor, status; the GPS record carries `tick`. A record shorter
// than its flags announce posts nothing (logged once per process). Returns
// how many posts reached the target.
int PostEngineData(const MessageTarget& target, const uint8_t* info, size_t size, EngineTimePair pair,
                   DWORD tick);
