// The recorders' information block: parsing in both unit modes, the blocks
// each flag combination gives, coordinates and hemispheres, the driven
// distance, and the encoder that inverts the parser.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "media_source/recorder_info_block.h"

namespace {

// Stores the low byte first, so 0x1234 becomes 34 12 whatever the byte order of the machine. The
// vector is not grown: at + 1 has to lie inside it.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A block with the given source flags and every flagged block filled; the
// GPS block at `g` as the layout puts it.
std::vector<uint8_t> SourceBlock(uint16_t flags, size_t extraBytes = 0) {
    // The optional parts follow the twelve header bytes in a fixed order: 8 bytes for flag 1, 4
    // for flag 2, 12 for flag 4, and the 48 GPS bytes last. With flags 8 | 1 | 4 the GPS block
    // starts at 12 + 8 + 12 = 32.
    size_t g = 12 + ((flags & 1) ? 8 : 0) + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 12 : 0);
    // The filler is nonzero, so a value read from the wrong place does not pass for a cleared
    // field.
    std::vector<uint8_t> b(g + ((flags & 8) ? 48 : 0) + extraBytes, 0x5C);
    Put16(b, 0, flags);
    Put16(b, 2, static_cast<uint16_t>(b.size()));
    return b;
}

// Reads the parser's output back through FindExtInfoBlocks, so the record must also be well formed
// for exactly the size the parser returned. ASSERT needs a void function, hence EXPECT: after a
// failed lookup the caller still goes on with the blocks.
ExtInfoBlocks Parse(const std::vector<uint8_t>& block, RecorderUnits units, uint32_t* size = nullptr) {
    ZIDERO_EXT_INFO info;
    const uint32_t used = ParseRecorderInfoBlock(block.data(), block.size(), units, info);
    if (size) *size = used;
    ExtInfoBlocks blocks;
    EXPECT_TRUE(FindExtInfoBlocks(reinterpret_cast<const uint8_t*>(&info), used, blocks));
    return blocks;
}

// Source and record number their flags differently: source 1 (sensor) becomes 2, source 8 (GPS)
// becomes 1, and 4 stays 4. Source 2 takes room in the block but adds nothing to the record, and
// the bits of 0xFFF0 are passed over. A record has 4 bytes plus 44 for GPS, 24 for sensor and 28
// for extra, so source 8 | 4 gives 4 + 44 + 28 = 76 with the extra part at 48.
TEST(RecorderInfoBlockTest, EachFlagCombinationGivesItsBlocks) {
    const struct {
        uint16_t source;
        uint16_t flags;
        uint32_t size;
        size_t sensorAt;
        size_t extraAt;
    } cases[] = {{0, 0, 4, 0, 0},      {8, 1, 48, 0, 0},   {1, 2, 28, 4, 0},          {4, 4, 32, 0, 4},
                 {1 | 4, 6, 56, 4, 28}, {2, 0, 4, 0, 0},   {8 | 1 | 2 | 4, 7, 100, 48, 72}, {8 | 4, 5, 76, 0, 48},
                 {0xFFF0, 0, 4, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const std::vector<uint8_t> block = SourceBlock(c.source);
        uint32_t size = 0;
        const ExtInfoBlocks blocks = Parse(block, RecorderUnits::Inverted, &size);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(blocks.flags, c.flags);
        const ExtInfoLayout layout = ExtInfoLayoutOf(c.flags);
        // An offset is compared only when its flag is set; the zeros the table holds for absent
        // parts are placeholders.
        if (c.flags & 2) {
            EXPECT_EQ(layout.sensor, c.sensorAt);
        }
        if (c.flags & 4) {
            EXPECT_EQ(layout.extra, c.extraAt);
        }
    }
}

TEST(RecorderInfoBlockTest, CoordinatesHemispheresAndUnits) {
    std::vector<uint8_t> b = SourceBlock(8);
    const size_t g = 12;
    b[g] = 'A';
    b[g + 1] = 0;  // miles per hour as the .264 recorders store it
    Put16(b, g + 2, 6543);
    // 22 degrees and 30 minutes make 22 + 30 / 60 = 22.5; the 32-bit fraction at g + 8 adds
    // nothing here.
    b[g + 4] = 22;
    b[g + 5] = 30;
    b[g + 6] = 113;
    b[g + 7] = 54;
    Put32(b, g + 8, 0);
    // The fraction counts ten-millionths of an arc second: 44442000 / (3600 * 10000000) =
    // 0.0012345, on top of 113 + 54 / 60 = 113.9.
    Put32(b, g + 12, 3600 * 12345);  // 0.0012345 degree
    Put16(b, g + 16, 27000);
    b[g + 18] = 'N';
    b[g + 19] = 'E';
    Put16(b, g + 20, 77);

    ExtInfoBlocks inverted = Parse(b, RecorderUnits::Inverted);
    ASSERT_TRUE(inverted.hasGps);
    EXPECT_EQ(inverted.gps.valid, 1u);
    // 22.5 is exact in binary, so equality holds; the longitude is not and needs a tolerance.
    EXPECT_EQ(inverted.gps.latitude, 22.5);
    EXPECT_NEAR(inverted.gps.longitude, 113.9 + 0.0012345, 1e-9);
    EXPECT_EQ(inverted.gps.speedUnit, 1u);
    EXPECT_EQ(inverted.gps.speed, 6543);
    EXPECT_EQ(inverted.gps.heading, 27000);
    EXPECT_EQ(inverted.gps.auxValue, 77);
    EXPECT_EQ(Parse(b, RecorderUnits::AsStored).gps.speedUnit, 0u);
    // Inverted, a zero byte gives 1 and this nonzero one gives 0. As stored, the byte is widened
    // with its sign, so 0xFF becomes 0xFFFFFFFF and not 255.
    b[g + 1] = 0xFF;
    EXPECT_EQ(Parse(b, RecorderUnits::Inverted).gps.speedUnit, 0u);
    EXPECT_EQ(Parse(b, RecorderUnits::AsStored).gps.speedUnit, 0xFFFFFFFFu);

    // Degrees and minutes carry no sign of their own; the letters S and W make the results
    // negative.
    b[g + 18] = 'S';
    b[g + 19] = 'W';
    const ExtInfoBlocks south = Parse(b, RecorderUnits::Inverted);
    EXPECT_EQ(south.gps.latitude, -22.5);
    EXPECT_NEAR(south.gps.longitude, -(113.9 + 0.0012345), 1e-9);

    // Not a valid fix: no position and no heading, the rest still read.
    b[g] = 'V';
    const ExtInfoBlocks invalid = Parse(b, RecorderUnits::Inverted);
    EXPECT_EQ(invalid.gps.valid, 0u);
    EXPECT_EQ(invalid.gps.latitude, 0.0);
    EXPECT_EQ(invalid.gps.heading, 0);
    EXPECT_EQ(invalid.gps.speed, 6543);
    EXPECT_EQ(invalid.gps.auxValue, 77);
}

TEST(RecorderInfoBlockTest, StatusSpeedUnitIsInvertedOnlyForTheDotTwoSixFour) {
    std::vector<uint8_t> b = SourceBlock(1 | 4);
    // The extra part starts right after the 8 sensor bytes, as neither the flag 2 part nor a GPS
    // block is present.
    const size_t x = 12 + 8;
    // Rising values tell the single-byte fields apart: the input bits must come from the eighth
    // byte, 0x17.
    for (int i = 0; i < 8; ++i) b[x + i] = static_cast<uint8_t>(0x10 + i);
    b[x + 6] = 0;
    Put16(b, x + 8, 0x1234);
    // This speed is signed, so 0xFF00 has to read as -256.
    Put16(b, x + 10, 0xFF00);
    Put16(b, 12, 1);
    Put16(b, 14, 2);
    Put16(b, 16, 3);
    Put16(b, 18, 4);
    const ExtInfoBlocks inverted = Parse(b, RecorderUnits::Inverted);
    EXPECT_EQ(inverted.extra.statusBytes[0], 0x10);
    EXPECT_EQ(inverted.extra.inputBits, 0x17);
    EXPECT_EQ(inverted.extra.speedUnit, 1);
    EXPECT_EQ(inverted.extra.valueA, 0x1234);
    EXPECT_EQ(inverted.extra.speed, static_cast<int16_t>(0xFF00));
    EXPECT_EQ(inverted.sensor.sensorX, 1);
    EXPECT_EQ(inverted.sensor.sensorScale, 4);
    EXPECT_EQ(Parse(b, RecorderUnits::AsStored).extra.speedUnit, 0);
    b[x + 6] = 9;
    EXPECT_EQ(Parse(b, RecorderUnits::Inverted).extra.speedUnit, 0);
    EXPECT_EQ(Parse(b, RecorderUnits::AsStored).extra.speedUnit, 9);
}

// The distance fills the four bytes after the GPS block, from 12 + 48 = 60, so both the length
// field and the bytes given must reach 64. A length of 60 hides a distance that is there, and
// 0xFFFF cannot replace missing bytes, but it does no harm when all 64 are present.
TEST(RecorderInfoBlockTest, DrivenDistanceOnlyWhenTheLengthAndTheFrameHoldIt) {
    const struct {
        size_t extraBytes;
        uint16_t lengthField;
        uint32_t distance;
    } cases[] = {{4, 64, 0x0A0B0C0D}, {4, 60, 0}, {0, 0xFFFF, 0}, {2, 0xFFFF, 0}, {4, 0xFFFF, 0x0A0B0C0D}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lengthField);
        std::vector<uint8_t> b = SourceBlock(8, c.extraBytes);
        Put16(b, 2, c.lengthField);
        // With fewer than four extra bytes this write would run past the vector.
        if (c.extraBytes == 4) Put32(b, 60, 0x0A0B0C0D);
        EXPECT_EQ(Parse(b, RecorderUnits::Inverted).gps.drivenDistance, c.distance);
    }
}

// The periods 4, 3 and 5 share no factor, so 200 rounds reach all eight combinations of blocks;
// round 45, for example, has none of the three.
TEST(RecorderInfoBlockTest, EncodedBlocksParseBackInBothModes) {
    for (const RecorderUnits units : {RecorderUnits::Inverted, RecorderUnits::AsStored}) {
        for (int i = 0; i < 200; ++i) {
            ExtInfoBlocks blocks;
            blocks.hasGps = i % 4 != 1;
            blocks.hasSensor = i % 3 != 0;
            blocks.hasExtra = i % 5 != 0;
            blocks.gps.valid = i % 7 != 0 ? 1 : 0;
            // Inverted parsing turns the stored byte into 0 or 1, so the round trip keeps to these
            // two values.
            blocks.gps.speedUnit = i % 2;
            blocks.gps.speed = static_cast<uint16_t>(i * 97);
            // Without a fix the parser returns zero for heading and position, so the input must
            // hold zero as well or the comparison below would fail.
            blocks.gps.heading = blocks.gps.valid ? static_cast<uint16_t>(i * 131 % 36000) : 0;
            blocks.gps.latitude = blocks.gps.valid ? std::fmod(i * 0.7391234567, 180.0) - 90.0 : 0.0;
            blocks.gps.longitude = blocks.gps.valid ? std::fmod(i * 1.9876543211, 360.0) - 180.0 : 0.0;
            blocks.gps.auxValue = static_cast<uint16_t>(i);
            blocks.gps.drivenDistance = i % 2 ? 100000u + i : 0;
            blocks.sensor.sensorX = static_cast<uint16_t>(i);
            blocks.sensor.sensorY = static_cast<uint16_t>(65535 - i);
            blocks.sensor.sensorZ = 3;
            blocks.sensor.sensorScale = 1000;
            for (int j = 0; j < 3; ++j) blocks.extra.statusBytes[j] = static_cast<uint8_t>(i + j);
            blocks.extra.valueAValid = 1;
            blocks.extra.valueAUnit = 2;
            blocks.extra.speedValid = 1;
            blocks.extra.speedUnit = static_cast<uint8_t>(i % 2);
            blocks.extra.inputBits = static_cast<uint8_t>(i * 3);
            blocks.extra.valueA = static_cast<uint16_t>(i * 11);
            blocks.extra.speed = static_cast<int16_t>(-i);
            const std::vector<uint8_t> encoded = EncodeRecorderInfoBlock(blocks, units);
            const ExtInfoBlocks parsed = Parse(encoded, units);
            SCOPED_TRACE(i);
            ASSERT_EQ(parsed.hasGps, blocks.hasGps);
            ASSERT_EQ(parsed.hasSensor, blocks.hasSensor);
            ASSERT_EQ(parsed.hasExtra, blocks.hasExtra);
            if (blocks.hasGps) {
                EXPECT_EQ(parsed.gps.valid, blocks.gps.valid);
                EXPECT_NEAR(parsed.gps.latitude, blocks.gps.latitude, 1e-6);
                EXPECT_NEAR(parsed.gps.longitude, blocks.gps.longitude, 1e-6);
                EXPECT_EQ(parsed.gps.speedUnit, blocks.gps.speedUnit);
                EXPECT_EQ(parsed.gps.speed, blocks.gps.speed);
                EXPECT_EQ(parsed.gps.heading, blocks.gps.heading);
                EXPECT_EQ(parsed.gps.auxValue, blocks.gps.auxValue);
                EXPECT_EQ(parsed.gps.drivenDistance, blocks.gps.drivenDistance);
            }
            if (blocks.hasSensor) {
                // Compares the whole structure byte by byte, including any member not set above.
                EXPECT_EQ(memcmp(&parsed.sensor, &blocks.sensor, sizeof parsed.sensor), 0);
            }
            if (blocks.hasExtra) {
                EXPECT_EQ(memcmp(&parsed.extra, &blocks.extra, sizeof parsed.extra), 0);
            }
        }
    }
}

// The parser makes up to about 259 degrees of a block's bytes, and other
// families' records may carry anything: what the bytes cannot hold is stored
// as no fix, while the globe's edges are kept.
TEST(RecorderInfoBlockTest, PositionsOffTheGlobeAreStoredAsNoFix) {
    // 259.37 is about the most the bytes can express: 255 + 255 / 60 + 4294967295 / 36000000000.
    const struct {
        double latitude;
        double longitude;
        bool kept;
    } cases[] = {{90.0, -180.0, true},      {-90.0, 180.0, true},     {22.5, 259.37, false},
                 {90.12, 113.9, false},     {-300.0, 0.0, false},     {NAN, 10.0, false},
                 {10.0, INFINITY, false},   {1e300, -1e300, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latitude << ", " << c.longitude);
        ExtInfoBlocks blocks;
        blocks.hasGps = true;
        blocks.gps.valid = 1;
        blocks.gps.latitude = c.latitude;
        blocks.gps.longitude = c.longitude;
        blocks.gps.speed = 80;
        const ExtInfoBlocks parsed =
            Parse(EncodeRecorderInfoBlock(blocks, RecorderUnits::AsStored), RecorderUnits::AsStored);
        ASSERT_TRUE(parsed.hasGps);
        // One bad coordinate costs the whole position: with longitude 259.37 the good latitude
        // 22.5 is zeroed too, while the speed stays.
        EXPECT_EQ(parsed.gps.valid, c.kept ? 1u : 0u);
        EXPECT_NEAR(parsed.gps.latitude, c.kept ? c.latitude : 0.0, 1e-6);
        EXPECT_NEAR(parsed.gps.longitude, c.kept ? c.longitude : 0.0, 1e-6);
        EXPECT_EQ(parsed.gps.speed, 80);
    }
}

TEST(RecorderInfoBlockTest, EncodingFromRecordBytesChecksTheRecord) {
    ZIDERO_EXT_INFO info;
    ZIDERO_SENSOR_INFO sensor{};
    sensor.sensorX = 42;
    // With only a sensor the record is 4 + 24 = 28 bytes, and the block made from it 12 + 8 = 20.
    const uint32_t size = WriteExtInfo(info, nullptr, &sensor, nullptr);
    // The 9 shows that success replaces the old content and does not append to it.
    std::vector<uint8_t> out = {9};
    const auto* bytes = reinterpret_cast<const uint8_t*>(&info);
    ASSERT_TRUE(EncodeRecorderInfoBlock(bytes, size, RecorderUnits::Inverted, out));
    EXPECT_EQ(out.size(), 20u);
    EXPECT_EQ(Parse(out, RecorderUnits::Inverted).sensor.sensorX, 42);
    out = {9};
    // One byte less than the record's own flags call for is refused, and the output must stay
    // untouched.
    EXPECT_FALSE(EncodeRecorderInfoBlock(bytes, size - 1, RecorderUnits::Inverted, out));
    EXPECT_EQ(out, std::vector<uint8_t>{9});
}

}  // namespace
