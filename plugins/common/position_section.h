// The 20-byte position section that the flagged information records of the
// native families carry: validity 'A', signed speed unit, u16 speed, latitude
// and longitude degrees and minutes, u32 latitude and longitude seconds in
// 1e-7 second, u16 heading, then 'N' and 'E' (any other byte: south, west).
// Degrees, minutes and seconds are unsigned.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "plugins/common/zidero.h"

inline constexpr size_t kPositionSectionSize = 20;

struct PositionSection {
    uint8_t validity = 0;
    int8_t speedUnit = 0;
    uint16_t speed = 0;
    uint8_t latitudeDegrees = 0;
    uint8_t latitudeMinutes = 0;
    uint8_t longitudeDegrees = 0;
    uint8_t longitudeMinutes = 0;
    uint32_t latitudeSeconds = 0;   // 1e-7 second
    uint32_t longitudeSeconds = 0;  // 1e-7 second
    uint16_t heading = 0;
    uint8_t north = 'N';
    uint8_t east = 'E';
};

// False, leaving `out` alone, when fewer than 20 bytes are given.
bool DecodePositionSection(std::span<const uint8_t> bytes, PositionSection& out);
std::array<uint8_t, kPositionSectionSize> EncodePositionSection(const PositionSection& section);

// The fix the section describes: unit and speed always, the rest only for a
// valid ('A') section; the GPS block is cleared first.
ZIDERO_GPS_INFO PositionSectionToGps(const PositionSection& section);
