// Writing and finding the flagged blocks of an information frame
// (ZIDERO_EXT_INFO): GPS at 4; the sensor block after it (48 with GPS, else
// 4); the extra block after the blocks present. Blocks are copied in and out
// with memcpy, never cast in place, since their offsets need not be aligned.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media_source/zidero.h"

// The offset of each block of `flags` (meaningful only when flagged) and the
// used length of a record with exactly those blocks.
struct ExtInfoLayout {
    size_t gps;
    size_t sensor;
    size_t extra;
    size_t used;
};
ExtInfoLayout ExtInfoLayoutOf(uint16_t flags);

// Fills `out` with the blocks given (null: not present) and their flags,
// zeroing the rest. Returns the used length, the frame's `size`.
uint32_t WriteExtInfo(ZIDERO_EXT_INFO& out, const ZIDERO_GPS_INFO* gps, const ZIDERO_SENSOR_INFO* sensor,
                      const ZIDERO_EXTRA_INFO* extra);

// Copies of the blocks an information frame announces.
struct ExtInfoBlocks {
    uint16_t flags = 0;
    size_t used = 0;
    bool hasGps = false;
    bool hasSensor = false;
    bool hasExtra = false;
    ZIDERO_GPS_INFO gps{};
    ZIDERO_SENSOR_INFO sensor{};
    ZIDERO_EXTRA_INFO extra{};
};

// False, leaving `out` alone, when the `size` bytes are shorter than the
// head and the blocks their flags announce. Flag bits beyond the three known
// ones are ignored.
bool FindExtInfoBlocks(const uint8_t* data, size_t size, ExtInfoBlocks& out);
