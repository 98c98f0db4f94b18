/*
 * Turns one information frame into a ZIDERO_EXT_INFO record, choosing the flagged or the fixed
 * layout by a bit of the first byte. Both converters gather values in local blocks and hand them
 * to WriteExtInfo at the end, so a frame that breaks off midway leaves no half-filled record.
 * Failures go through EmptyRecord. No state is kept between frames.
 */
#include "plugins/rec/rec_info_frame.h"

#include <cstring>

#include "platform/core/byte_reader.h"
#include "media_source/ext_info.h"
#include "media_source/position_section.h"

namespace {

constexpr uint16_t kSensorFlag = 0x01;
constexpr uint16_t kShortSectionFlag = 0x02;
constexpr uint16_t kExtraFlag = 0x04;
constexpr uint16_t kPositionFlag = 0x08;
constexpr size_t kFlaggedSectionsAt = 12;
constexpr size_t kShortSectionSize = 4;
constexpr size_t kExtraStatusBytes = 8;
constexpr uint32_t kEmptyRecord = 4;

uint32_t EmptyRecord(ZIDERO_EXT_INFO& out) {
    // Clears the whole record, so a reused `out` does not carry the position of an earlier frame.
    out = ZIDERO_EXT_INFO{};
    return kEmptyRecord;
}

// The fixed format's coordinate, not cut.
double FixedDegrees(uint8_t degrees, uint8_t minutes, uint32_t seconds) {
    // `seconds` counts 1e-7 s: 22 degrees, 30 minutes and 360000000 (36 s) give 22 + 0.5 + 0.01 =
    // 22.51.
    return degrees + minutes / 60.0 + seconds / 10000000.0 / 3600.0;
}

}  // namespace

uint32_t ConvertRecInfoFrame(const uint8_t* data, size_t size, ZIDERO_EXT_INFO& out) {
    if (data == nullptr || size == 0) return EmptyRecord(out);
    return (data[0] & kRecInfoFlaggedBit) ? ConvertFlaggedRecInfo(data, size, out)
                                          : ConvertFixedRecInfo(data, size, out);
}

uint32_t ConvertFlaggedRecInfo(const uint8_t* data, size_t size, ZIDERO_EXT_INFO& out) {
    core::ByteReader reader(data, size);
    uint16_t flags = 0;
    // The position section is required: without its flag the frame gives the empty record even
    // when it announces sensor or extra data.
    if (!reader.ReadU16(flags) || !(flags & kPositionFlag) || !reader.Seek(kFlaggedSectionsAt))
        return EmptyRecord(out);
    uint16_t sensorValues[4] = {};
    ZIDERO_SENSOR_INFO sensor{};
    // Sections are packed without gaps, so the reads must keep this order. With the four flags
    // set, sensor starts at 12, the short section at 20, extra at 24 and position at 36; with the
    // position flag alone, position starts at 12.
    if (flags & kSensorFlag) {
        for (uint16_t& value : sensorValues)
            if (!reader.ReadU16(value)) return EmptyRecord(out);
        sensor.sensorX = sensorValues[0];
        sensor.sensorY = sensorValues[1];
        sensor.sensorZ = sensorValues[2];
        sensor.sensorScale = sensorValues[3];
    }
    // The content is unused, but it must be stepped over or the later sections would be read 4
    // bytes too early.
    if ((flags & kShortSectionFlag) && !reader.Skip(kShortSectionSize)) return EmptyRecord(out);
    ZIDERO_EXTRA_INFO extra{};
    if (flags & kExtraFlag) {
        uint8_t status[kExtraStatusBytes];
        uint16_t valueA = 0, speed = 0;
        if (!reader.ReadBytes(status, sizeof status) || !reader.ReadU16(valueA) || !reader.ReadU16(speed))
            return EmptyRecord(out);
        // The 8 bytes overlay the first fields of ZIDERO_EXTRA_INFO, so the start of that struct
        // must keep the frame's byte order. The two values are assigned after the copy.
        memcpy(&extra, status, sizeof status);
        extra.valueA = valueA;
        extra.speed = static_cast<int16_t>(speed);
    }
    std::span<const uint8_t> position;
    ZIDERO_GPS_INFO gps{};
    if (!reader.ReadSpan(kPositionSectionSize, position) ||
        !DecodePositionSection(position.data(), position.size(), gps))
        return EmptyRecord(out);
    // A null pointer marks a section the frame did not announce; GPS is present whenever this line
    // is reached.
    return WriteExtInfo(out, &gps, (flags & kSensorFlag) ? &sensor : nullptr, (flags & kExtraFlag) ? &extra : nullptr);
}

uint32_t ConvertFixedRecInfo(const uint8_t* data, size_t size, ZIDERO_EXT_INFO& out) {
    // Repeats the null check because this function can also be called directly, not just through
    // ConvertRecInfoFrame.
    if (data == nullptr || size < kRecInfoFixedSize) return EmptyRecord(out);
    core::ByteReader reader(data, size);
    uint8_t validity = 0, unit = 0, latDegrees = 0, latMinutes = 0, lonDegrees = 0, lonMinutes = 0;
    uint8_t north = 0, east = 0;
    uint16_t speed = 0, heading = 0, valueA = 0, secondValue = 0;
    uint32_t latSeconds = 0, lonSeconds = 0;
    uint8_t inputBits = 0, valueAPresent = 0, valueAUnit = 0, secondPresent = 0, secondUnit = 0;
    // Every field lies inside the 48 bytes checked above.
    reader.Seek(12);
    reader.ReadU8(validity);
    reader.ReadU8(unit);
    reader.ReadU16(speed);
    reader.ReadU8(latDegrees);
    reader.ReadU8(latMinutes);
    reader.ReadU8(lonDegrees);
    reader.ReadU8(lonMinutes);
    reader.ReadU32(latSeconds);
    reader.ReadU32(lonSeconds);
    reader.ReadU16(heading);
    reader.ReadU8(north);
    reader.ReadU8(east);
    // The reads above end at 32; the seeks step over bytes 32-35 here and 37-39 below.
    reader.Seek(36);
    reader.ReadU8(inputBits);
    reader.Seek(40);
    reader.ReadU8(valueAPresent);
    reader.ReadU8(valueAUnit);
    reader.ReadU8(secondPresent);
    reader.ReadU8(secondUnit);
    reader.ReadU16(valueA);
    reader.ReadU16(secondValue);

    ZIDERO_GPS_INFO gps{};
    // Without 'A' the GPS block is still written, with its fields zero.
    if (validity == 'A') {
        gps.valid = 1;
        // Integer division drops the fraction: 12345 becomes 123.
        gps.heading = static_cast<uint16_t>(heading / 100);
        gps.speedUnit = unit;
        gps.speed = speed;
        gps.latitude = FixedDegrees(latDegrees, latMinutes, latSeconds);
        gps.longitude = FixedDegrees(lonDegrees, lonMinutes, lonSeconds);
        // A letter other than 'N' or 'E' turns the sign, so 22.51 with 'S' becomes -22.51.
        if (north != 'N') gps.latitude = -gps.latitude;
        if (east != 'E') gps.longitude = -gps.longitude;
    }
    ZIDERO_EXTRA_INFO extra{};
    extra.statusBytes[0] = 1;
    // The unit and value are taken when the present byte is exactly 1; otherwise they stay 0.
    if (valueAPresent == 1) {
        extra.valueAValid = 1;
        extra.valueAUnit = valueAUnit;
        extra.valueA = valueA;
    }
    if (secondPresent == 1) {
        extra.speedValid = 1;
        extra.speedUnit = secondUnit;
        extra.speed = static_cast<int16_t>(secondValue);
    }
    extra.inputBits = inputBits;
    const uint32_t length = WriteExtInfo(out, &gps, nullptr, &extra);
    // Set last, since the length is known once WriteExtInfo has filled `out`.
    out.reserved = static_cast<uint16_t>(length);
    return length;
}
