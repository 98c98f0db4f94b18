/*
 * Translates between a recorder's information frame and a ZIDERO_EXT_INFO record, in both
 * directions. Parsing reads the flags and length, derives each block's place from the flags alone,
 * reads the flagged blocks into local records and hands those that fit to WriteExtInfo. Encoding
 * uses the same place calculation, sizes a zeroed buffer once and stores each block by offset. The
 * two directions mirror each other, so a change to an offset, a unit rule or the coordinate
 * rounding on one side needs its counterpart on the other. No state is kept between calls.
 */
#include "media_source/recorder_info_block.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/helpers/debug_output.h"
#include "platform/core/byte_reader.h"

namespace {

// Offsets inside the recorder's GPS block.
constexpr size_t kGpsFix = 0;
constexpr size_t kGpsSpeedUnit = 1;
constexpr size_t kGpsSpeed = 2;
constexpr size_t kGpsLatitudeDegrees = 4;
constexpr size_t kGpsLatitudeMinutes = 5;
constexpr size_t kGpsLongitudeDegrees = 6;
constexpr size_t kGpsLongitudeMinutes = 7;
constexpr size_t kGpsLatitudeFraction = 8;
constexpr size_t kGpsLongitudeFraction = 12;
constexpr size_t kGpsHeading = 16;
constexpr size_t kGpsNorthSouth = 18;
constexpr size_t kGpsEastWest = 19;
constexpr size_t kGpsAux = 20;
constexpr size_t kGpsDistance = 48;
// Inside the status block: the speed-unit byte.
constexpr size_t kStatusSpeedUnit = 6;

// A coordinate is whole degrees, whole minutes and a fraction F of the
// minute, with F / 3600 in units of 1e-7 degree.
constexpr double kFractionUnitsPerDegree = 10'000'000.0;
constexpr double kFractionScale = 3600.0;
// The fraction of one whole minute, the most the encoder ever stores.
constexpr double kFractionPerMinute = kFractionUnitsPerDegree * kFractionScale / 60.0;

uint8_t InvertedUnit(uint8_t stored) { return stored == 0 ? 1 : 0; }

// Where each flagged source block starts.
struct SourceLayout {
    size_t sensor = kRecorderInfoHeadSize;
    size_t status = 0;
    size_t gps = 0;
};

// Adds up the sizes of the flagged blocks in stored order, without looking at the frame's size.
// Flags 13 (sensor, status, GPS) put the sensor at 12, status at 20 and GPS at 32; adding the
// short block moves the last two to 24 and 36. A place means something only when its flag is set.
SourceLayout SourceLayoutOf(uint16_t flags) {
    SourceLayout layout;
    size_t next = kRecorderInfoHeadSize;
    if (flags & kRecorderInfoSensor) next += kRecorderSensorSize;
    if (flags & kRecorderInfoShortBlock) next += kRecorderShortBlockSize;
    layout.status = next;
    if (flags & kRecorderInfoStatus) next += kRecorderStatusSize;
    layout.gps = next;
    return layout;
}

// Truncates to whole 1e-7 degree units before dividing. For 22 degrees, 30 minutes and fraction
// 300,000,000 the units are 5,000,000 + 83,333.3, cut to 5,083,333, which gives 22.5083333. The
// result has no sign; the caller applies the hemisphere.
double Coordinate(uint8_t degrees, uint8_t minutes, uint32_t fraction) {
    const double units = static_cast<double>(minutes) / 60.0 * kFractionUnitsPerDegree +
                         static_cast<double>(fraction) / kFractionScale;
    return degrees + std::trunc(units) / kFractionUnitsPerDegree;
}

bool ParseGps(core::ByteReader& reader, size_t at, uint16_t lengthField, RecorderUnits units,
              ZIDERO_GPS_INFO& gps) {
    // This one check covers all reads below 48 bytes, which is why the small readers ignore the
    // results of Seek and ReadU8. The distance lies past it and has its own check.
    if (at + kRecorderGpsSize > reader.Size()) return false;
    const auto u8 = [&](size_t offset) {
        uint8_t value = 0;
        reader.Seek(at + offset);
        reader.ReadU8(value);
        return value;
    };
    const auto u16 = [&](size_t offset) {
        uint16_t value = 0;
        reader.Seek(at + offset);
        reader.ReadU16(value);
        return value;
    };
    const auto u32 = [&](size_t offset) {
        uint32_t value = 0;
        reader.Seek(at + offset);
        reader.ReadU32(value);
        return value;
    };
    gps = ZIDERO_GPS_INFO{};
    // Without an 'A' the position and heading stay 0, while speed, unit and the auxiliary value
    // are still taken from the block.
    if (u8(kGpsFix) == 'A') {
        gps.valid = 1;
        gps.longitude = Coordinate(u8(kGpsLongitudeDegrees), u8(kGpsLongitudeMinutes), u32(kGpsLongitudeFraction));
        gps.latitude = Coordinate(u8(kGpsLatitudeDegrees), u8(kGpsLatitudeMinutes), u32(kGpsLatitudeFraction));
        if (u8(kGpsEastWest) != 'E') gps.longitude = -gps.longitude;
        if (u8(kGpsNorthSouth) != 'N') gps.latitude = -gps.latitude;
        gps.heading = u16(kGpsHeading);
    }
    gps.auxValue = u16(kGpsAux);
    const int8_t unit = static_cast<int8_t>(u8(kGpsSpeedUnit));
    // Inverted units come out as 0 or 1 only. As-stored units are sign-extended, so a stored byte
    // 255 becomes 4294967295 rather than 255.
    gps.speedUnit = units == RecorderUnits::Inverted ? (unit == 0 ? 1u : 0u) : static_cast<uint32_t>(unit);
    gps.speed = u16(kGpsSpeed);
    // The length field may claim more than the frame holds.
    const size_t length = std::min<size_t>(lengthField, reader.Size());
    // Both the length field and the real bytes must allow the distance. With GPS at 12, the length
    // must exceed 60 and the frame must hold 64 bytes. A block encoded without distance has length
    // 60 at that place, so it fails the first test.
    if (length > at + kGpsDistance && at + kRecorderGpsWithDistanceSize <= reader.Size()) {
        gps.drivenDistance = u32(kGpsDistance);
        DebugPrintf("Gps.drivenDistance=%d", static_cast<int>(gps.drivenDistance));
    }
    return true;
}

// A failed read can leave the record partly filled; the caller uses it only when the result is
// true.
bool ParseSensor(core::ByteReader& reader, size_t at, ZIDERO_SENSOR_INFO& sensor) {
    sensor = ZIDERO_SENSOR_INFO{};
    return reader.Seek(at) && reader.ReadU16(sensor.sensorX) && reader.ReadU16(sensor.sensorY) &&
           reader.ReadU16(sensor.sensorZ) && reader.ReadU16(sensor.sensorScale);
}

bool ParseStatus(core::ByteReader& reader, size_t at, RecorderUnits units, ZIDERO_EXTRA_INFO& extra) {
    extra = ZIDERO_EXTRA_INFO{};
    uint8_t bytes[8];
    uint16_t speed = 0;
    if (!(reader.Seek(at) && reader.ReadBytes(bytes, sizeof bytes) && reader.ReadU16(extra.valueA) &&
          reader.ReadU16(speed)))
        return false;
    if (units == RecorderUnits::Inverted) bytes[kStatusSpeedUnit] = InvertedUnit(bytes[kStatusSpeedUnit]);
    // The eight stored bytes have the same order as the first eight fields of the record, with the
    // unit at offset 6 in both. The copy ends before valueA, so the value read above survives.
    memcpy(&extra, bytes, sizeof bytes);
    // The stored 16 bits are reinterpreted as signed: 65036 becomes -500.
    extra.speed = static_cast<int16_t>(speed);
    return true;
}

// Stores the low byte first. The index is not checked, so the buffer must already have its final
// size.
void PutU16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Degrees, minutes and fraction of |value|; the parse truncates the sum of
// minutes and fraction to 1e-7 degree, so the fraction is rounded up to stay
// on the right side of it.
void PutCoordinate(std::vector<uint8_t>& out, size_t degreesAt, size_t minutesAt, size_t fractionAt,
                   double value) {
    const double magnitude = std::fabs(value);
    const double degrees = std::floor(magnitude);
    const double minutes = std::floor((magnitude - degrees) * 60.0);
    const double rest = magnitude - degrees - minutes / 60.0;
    // Rounding in the subtractions can leave a rest slightly below zero, and converting a negative
    // double to an unsigned integer is undefined, hence the lower bound.
    const double fraction = std::clamp(std::ceil(rest * kFractionUnitsPerDegree * kFractionScale), 0.0,
                                       kFractionPerMinute);
    out[degreesAt] = static_cast<uint8_t>(degrees);
    out[minutesAt] = static_cast<uint8_t>(minutes);
    PutU32(out, fractionAt, static_cast<uint32_t>(fraction));
}

// Whether the block's bytes can hold the position: a whole-degree byte
// reaches 255, and the parser makes up to about 259 degrees of the bytes, so
// a position off the globe (or not a number) is stored as none.
bool OnTheGlobe(double latitude, double longitude) {
    // Comparisons with NaN are false, so it needs no test of its own.
    return std::fabs(latitude) <= 90.0 && std::fabs(longitude) <= 180.0;
}

}  // namespace

uint32_t ParseRecorderInfoBlock(const uint8_t* data, size_t size, RecorderUnits units, ZIDERO_EXT_INFO& out) {
    memset(&out, 0, sizeof out);
    core::ByteReader reader(data, size);
    uint16_t sourceFlags = 0;
    uint16_t lengthField = 0;
    // The output is already zeroed, so a frame without a complete head yields flags 0 and just the
    // 4-byte head.
    if (!reader.ReadU16(sourceFlags) || !reader.ReadU16(lengthField)) return sizeof(uint32_t);

    const SourceLayout source = SourceLayoutOf(sourceFlags);
    // A pointer stays null when its block is unflagged or does not fit, which tells WriteExtInfo
    // to leave it out. The records they point to must live until that call.
    const ZIDERO_GPS_INFO* gps = nullptr;
    const ZIDERO_SENSOR_INFO* sensor = nullptr;
    const ZIDERO_EXTRA_INFO* extra = nullptr;
    ZIDERO_GPS_INFO gpsBlock{};
    ZIDERO_SENSOR_INFO sensorBlock{};
    ZIDERO_EXTRA_INFO extraBlock{};
    // The order of these three steps does not matter, since each parser seeks to its own place. A
    // block that fails does not shift the others.
    if ((sourceFlags & kRecorderInfoGps) && ParseGps(reader, source.gps, lengthField, units, gpsBlock))
        gps = &gpsBlock;
    if ((sourceFlags & kRecorderInfoSensor) && ParseSensor(reader, source.sensor, sensorBlock))
        sensor = &sensorBlock;
    if ((sourceFlags & kRecorderInfoStatus) && ParseStatus(reader, source.status, units, extraBlock))
        extra = &extraBlock;
    return WriteExtInfo(out, gps, sensor, extra);
}

std::vector<uint8_t> EncodeRecorderInfoBlock(const ExtInfoBlocks& blocks, RecorderUnits units) {
    // The short block's flag is never set, so an encoded status block directly follows the sensor
    // block or the head.
    const uint16_t flags = static_cast<uint16_t>((blocks.hasGps ? kRecorderInfoGps : 0) |
                                                 (blocks.hasSensor ? kRecorderInfoSensor : 0) |
                                                 (blocks.hasExtra ? kRecorderInfoStatus : 0));
    const SourceLayout layout = SourceLayoutOf(flags);
    const bool withDistance = blocks.hasGps && blocks.gps.drivenDistance != 0;
    // GPS alone gives 12 + 48 = 60 bytes, or 64 with distance; all three blocks with distance give
    // 84, well within the u16 length field.
    const size_t length =
        layout.gps + (blocks.hasGps ? (withDistance ? kRecorderGpsWithDistanceSize : kRecorderGpsSize) : 0);
    std::vector<uint8_t> out(length, 0);
    PutU16(out, 0, flags);
    PutU16(out, 2, static_cast<uint16_t>(length));

    if (blocks.hasSensor) {
        PutU16(out, layout.sensor, blocks.sensor.sensorX);
        PutU16(out, layout.sensor + 2, blocks.sensor.sensorY);
        PutU16(out, layout.sensor + 4, blocks.sensor.sensorZ);
        PutU16(out, layout.sensor + 6, blocks.sensor.sensorScale);
    }
    if (blocks.hasExtra) {
        memcpy(out.data() + layout.status, &blocks.extra, 8);
        if (units == RecorderUnits::Inverted)
            out[layout.status + kStatusSpeedUnit] = InvertedUnit(blocks.extra.speedUnit);
        PutU16(out, layout.status + 8, blocks.extra.valueA);
        PutU16(out, layout.status + 10, static_cast<uint16_t>(blocks.extra.speed));
    }
    if (blocks.hasGps) {
        const size_t g = layout.gps;
        const ZIDERO_GPS_INFO& gps = blocks.gps;
        // Latitude and longitude are dropped together: if either is out of range, both become 0
        // and the fix is marked 'V'.
        const bool placed = OnTheGlobe(gps.latitude, gps.longitude);
        const double latitude = placed ? gps.latitude : 0.0;
        const double longitude = placed ? gps.longitude : 0.0;
        out[g + kGpsFix] = gps.valid && placed ? 'A' : 'V';
        out[g + kGpsSpeedUnit] = units == RecorderUnits::Inverted ? (gps.speedUnit == 1 ? 0 : 1)
                                                                  : static_cast<uint8_t>(gps.speedUnit);
        PutU16(out, g + kGpsSpeed, gps.speed);
        PutCoordinate(out, g + kGpsLatitudeDegrees, g + kGpsLatitudeMinutes, g + kGpsLatitudeFraction,
                      latitude);
        PutCoordinate(out, g + kGpsLongitudeDegrees, g + kGpsLongitudeMinutes, g + kGpsLongitudeFraction,
                      longitude);
        PutU16(out, g + kGpsHeading, gps.heading);
        // Taken from the replaced values, so a dropped position gets 'N' and 'E', and zero counts
        // as north and east.
        out[g + kGpsNorthSouth] = latitude < 0 ? 'S' : 'N';
        out[g + kGpsEastWest] = longitude < 0 ? 'W' : 'E';
        PutU16(out, g + kGpsAux, gps.auxValue);
        // These four bytes exist only when the length above included them.
        if (withDistance) PutU32(out, g + kGpsDistance, gps.drivenDistance);
    }
    return out;
}

bool EncodeRecorderInfoBlock(const uint8_t* extInfo, size_t size, RecorderUnits units, std::vector<uint8_t>& out) {
    ExtInfoBlocks blocks;
    if (!FindExtInfoBlocks(extInfo, size, blocks)) return false;
    // Assigned only after the blocks were found, so a failure leaves the caller's buffer
    // untouched.
    out = EncodeRecorderInfoBlock(blocks, units);
    return true;
}
