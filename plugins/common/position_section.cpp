/*
 * Converts the position section between its bytes, a struct of the stored fields and the
 * interface's GPS record. Decoding and encoding keep the fields raw, so degrees, minutes and
 * seconds are combined and signed only in PositionSectionToGps. The validity byte is not examined
 * until then either.
 */
#include "plugins/common/position_section.h"

#include <cmath>

#include "platform/core/byte_reader.h"

namespace {

// degrees + trunc(minutes x 1e7 / 60 + seconds / 3600) x 1e-7: the minutes and
// seconds become whole units of 1e-7 degree, as the recorders round them.
double SectionDegrees(uint8_t degrees, uint8_t minutes, uint32_t seconds) {
    // For 22 degrees, 30 minutes and 45 seconds (stored as 450000000) this is 5000000 + 125000 =
    // 5125000 units, giving 22.5125 degrees.
    const double units = std::trunc(minutes * 10000000.0 / 60.0 + seconds / 3600.0);
    return degrees + units * 1e-7;
}

}  // namespace

bool DecodePositionSection(std::span<const uint8_t> bytes, PositionSection& out) {
    core::ByteReader reader(bytes);
    // Filled locally and copied out only after every read succeeded, which keeps `out` untouched
    // on short input.
    PositionSection section;
    uint8_t unit = 0;
    if (!reader.ReadU8(section.validity) || !reader.ReadU8(unit) || !reader.ReadU16(section.speed) ||
        !reader.ReadU8(section.latitudeDegrees) || !reader.ReadU8(section.latitudeMinutes) ||
        !reader.ReadU8(section.longitudeDegrees) || !reader.ReadU8(section.longitudeMinutes) ||
        !reader.ReadU32(section.latitudeSeconds) || !reader.ReadU32(section.longitudeSeconds) ||
        !reader.ReadU16(section.heading) || !reader.ReadU8(section.north) || !reader.ReadU8(section.east))
        return false;
    // The byte is read unsigned and then taken as signed, so 0xFF becomes -1.
    section.speedUnit = static_cast<int8_t>(unit);
    out = section;
    return true;
}

std::array<uint8_t, kPositionSectionSize> EncodePositionSection(const PositionSection& section) {
    std::array<uint8_t, kPositionSectionSize> out{};
    const auto put = [&out](size_t at, uint32_t value, int width) {
        // Low byte first: a speed of 0x1234 is stored as 0x34, 0x12.
        for (int i = 0; i < width; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    out[0] = section.validity;
    out[1] = static_cast<uint8_t>(section.speedUnit);
    put(2, section.speed, 2);
    out[4] = section.latitudeDegrees;
    out[5] = section.latitudeMinutes;
    out[6] = section.longitudeDegrees;
    out[7] = section.longitudeMinutes;
    put(8, section.latitudeSeconds, 4);
    put(12, section.longitudeSeconds, 4);
    put(16, section.heading, 2);
    out[18] = section.north;
    out[19] = section.east;
    return out;
}

ZIDERO_GPS_INFO PositionSectionToGps(const PositionSection& section) {
    ZIDERO_GPS_INFO gps{};
    // The unit byte is widened with its sign, as the recorders' readers do.
    gps.speedUnit = static_cast<uint32_t>(static_cast<int32_t>(section.speedUnit));
    gps.speed = section.speed;
    // Without a fix, `valid`, the coordinates and the heading stay 0 from the cleared record.
    if (section.validity != 'A') return gps;
    gps.valid = 1;
    gps.latitude = SectionDegrees(section.latitudeDegrees, section.latitudeMinutes, section.latitudeSeconds);
    gps.longitude = SectionDegrees(section.longitudeDegrees, section.longitudeMinutes, section.longitudeSeconds);
    // The sign is applied after truncation, so southern and western positions are cut toward zero
    // just like northern and eastern ones.
    if (section.north != 'N') gps.latitude = -gps.latitude;
    if (section.east != 'E') gps.longitude = -gps.longitude;
    gps.heading = section.heading;
    return gps;
}
