// The recorders' 20-byte position section, shared by the record-file and the
// native families' information frames:
//   0 validity ('A' valid)          1 speed unit (signed)   2 u16 speed
//   4 latitude degrees, 5 minutes   6 longitude degrees, 7 minutes
//   8 u32 latitude seconds, 12 u32 longitude seconds (units of 1e-7 second)
//   16 u16 heading                  18 'N' or other         19 'E' or other
#pragma once

#include <cstddef>
#include <cstdint>

#include "media_source/zidero.h"

inline constexpr size_t kPositionSectionSize = 20;

// The GPS block of the section, zeroed first. Unit and speed are copied
// whatever the validity; the rest only for a valid fix, each coordinate cut
// to whole ten-millionths of a degree and negative south or west. False,
// `out` untouched, when fewer than 20 bytes are given.
bool DecodePositionSection(const uint8_t* data, size_t size, ZIDERO_GPS_INFO& out);
