/*
 * Decodes a fixed-size position section into a GPS block. All fields are read into locals first,
 * then the output is cleared and filled, with the coordinates converted from degrees, minutes and
 * seconds to signed decimal degrees.
 */
#include "media_source/position_section.h"

#include <cmath>

#include "platform/core/byte_reader.h"

namespace {

// Degrees + the minutes and seconds in whole ten-millionths of a degree.
double SectionDegrees(uint8_t degrees, uint8_t minutes, uint32_t seconds) {
    // Both terms are in ten-millionths of a degree: 30 minutes give 5000000 and 36 seconds, stored
    // as 360000000, give 100000, so the fraction is 0.51 degrees.
    const double tenMillionths = std::trunc(minutes * 10000000.0 / 60.0 + seconds / 3600.0);
    return degrees + tenMillionths * 1e-7;
}

}  // namespace

bool DecodePositionSection(const uint8_t* data, size_t size, ZIDERO_GPS_INFO& out) {
    core::ByteReader reader(data, size);
    uint8_t validity = 0, unit = 0, latDegrees = 0, latMinutes = 0, lonDegrees = 0, lonMinutes = 0;
    uint8_t north = 0, east = 0;
    uint16_t speed = 0, heading = 0;
    uint32_t latSeconds = 0, lonSeconds = 0;
    if (size < kPositionSectionSize || !reader.ReadU8(validity) || !reader.ReadU8(unit) || !reader.ReadU16(speed) ||
        !reader.ReadU8(latDegrees) || !reader.ReadU8(latMinutes) || !reader.ReadU8(lonDegrees) ||
        !reader.ReadU8(lonMinutes) || !reader.ReadU32(latSeconds) || !reader.ReadU32(lonSeconds) ||
        !reader.ReadU16(heading) || !reader.ReadU8(north) || !reader.ReadU8(east))
        return false;
    out = ZIDERO_GPS_INFO{};
    // The casts extend the sign before widening: byte 0xFF becomes 0xFFFFFFFF, not 255.
    out.speedUnit = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(unit)));
    out.speed = speed;
    // Still a success: the caller must look at `valid`, which stays 0 here.
    if (validity != 'A') return true;
    out.valid = 1;
    out.heading = heading;
    out.latitude = SectionDegrees(latDegrees, latMinutes, latSeconds);
    out.longitude = SectionDegrees(lonDegrees, lonMinutes, lonSeconds);
    if (north != 'N') out.latitude = -out.latitude;
    if (east != 'E') out.longitude = -out.longitude;
    return true;
}
