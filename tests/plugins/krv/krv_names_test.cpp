// The .krv naming rules and the conversion of information records.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "media_source/ext_info.h"
#include "plugins/krv/krv_info_frame.h"
#include "plugins/krv/krv_name.h"
#include "tests/plugins/krv/krv_test_support.h"

namespace {

using namespace krvtest;

// Each field is read on its own: a name can pass the rule and still lack a time, a type or
// channels. Those then fall back to no time, type 25 and an empty list.
TEST(KrvNames, NamesCarryTheirFieldsWhenLongEnough) {
    struct Case {
        const char* path;
        bool rule;
        // The last two characters are a hexadecimal mask, bit 0 for channel 0: C3 is 1100 0011,
        // channels 0, 1, 6 and 7.
        std::vector<int> channels;
        bool alarm;
        // Taken from the same character as the mask's high digit: the 'C' of C3 is 67 - 55 = 12,
        // the 'F' of F0 is 15, and 'f' is 102 - 55 = 47.
        int type;
        int hour;  // -1: no time
    };
    const Case cases[] = {
        {"/r/H20240115-103000N00003.krv", true, {0, 1}, false, 0, 10},
        {"/r/H20240115-103000A000C3.krv", true, {0, 1, 6, 7}, true, 12, 10},
        {"C:\\rec\\H20240115-235959N000F0.KRV", true, {4, 5, 6, 7}, false, 15, 23},
        {"/r/H20240115-103000N000ff.krv", true, {}, false, 47, 10},  // lower case counts 0; 'f' - 55
        {"/r/H20240115-103000N00000.krv", true, {}, false, 0, 10},
        {"/r/H20240115-103000N00.krv", true, {}, false, 25, 10},     // too short for type and mask
        {"/r/H20240115-1030.krv", true, {}, false, 25, -1},          // too short for the time
        {"/r/H20240115-10x000N00003.krv", true, {0, 1}, false, 0, -1},
        {"H20240115-103000N0003.krv", false, {}, false, 25, -1},    // no separator
        {"/r/X20240115-103000N0003.krv", false, {}, false, 25, -1},
        {"/r/H20240115_103000N0003.krv", false, {}, false, 25, -1},
        {"/r/H20240115-103000N0003.264", false, {}, false, 25, -1},
        {"/r/H.krv", false, {}, false, 25, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The module's own check must agree with the library function on every name.
        EXPECT_EQ(KrvBaseName(c.path) != nullptr, c.rule);
        EXPECT_EQ(Module().ZIDERO_CheckFileName(c.path), c.rule ? 0 : 1);
        std::vector<int> channels;
        KrvNameChannels(c.path, channels);
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(KrvNameIsAlarm(c.path), c.alarm);
        EXPECT_EQ(KrvNameType(c.path), c.type);
        SYSTEMTIME time{};
        EXPECT_EQ(KrvNameTime(c.path, &time), c.hour >= 0);
        // Without a time there is nothing to compare. The row with 10x000 shows that one bad digit
        // voids the whole time but leaves the mask usable.
        if (c.hour >= 0) {
            EXPECT_EQ(time.wYear, 2024);
            EXPECT_EQ(time.wMonth, 1);
            EXPECT_EQ(time.wDay, 15);
            EXPECT_EQ(time.wHour, c.hour);
        }
    }
}

TEST(KrvNames, InformationRecordsBecomeAGpsBlock) {
    krvfixtures::KrvPosition north = krvfixtures::PositionAt(0);
    north.latitudeDegrees = 22;
    north.latitudeMinutes = 30;
    north.latitudeSeconds = 18000000;  // 1.8 s
    north.longitudeDegrees = 135;
    north.longitudeMinutes = 0;
    north.longitudeSeconds = 0;
    krvfixtures::KrvPosition south = north;
    // Just the letters change; the degrees stay positive, so the signs must come from the
    // conversion.
    south.north = 'S';
    south.east = 'W';
    krvfixtures::KrvPosition invalid = north;
    invalid.validity = 'V';
    // Expected back as 0xFFFFFFFF, the same bits in an unsigned field.
    invalid.speedUnit = -1;
    invalid.speed = 1234;
    const std::vector<uint8_t> withPosition = krvfixtures::EncodeKrvInfoFrame(north, 6, kKrvInfoHasPosition);
    std::vector<uint8_t> sectionPast = withPosition;
    // One byte short, the position section no longer fits in the record and must be ignored whole.
    sectionPast.pop_back();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // 4 bytes when there is no position, even for empty input, and 48 with the GPS block
        // behind them.
        uint32_t size;
        uint32_t valid;
        double latitude;
        double longitude;
        uint32_t speedUnit;
        uint16_t speed;
    };
    // Fractions are cut to whole units of 1e-7 degree: 30 minutes give 5,000,000 and 1.8 seconds
    // 5,000, so the result is 22.5005.
    const double latitude = 22 + std::trunc(30 * 1e7 / 60 + 18000000 / 3600.0) * 1e-7;
    const Case cases[] = {
        {"north east, 135 degrees east stays", withPosition, 48, 1, latitude, 135.0, 0, north.speed},
        {"south west", krvfixtures::EncodeKrvInfoFrame(south, 0, kKrvInfoHasPosition), 48, 1, -latitude, -135.0, 0, north.speed},
        {"invalid fix keeps unit and speed", krvfixtures::EncodeKrvInfoFrame(invalid, 2, kKrvInfoHasPosition), 48, 0, 0, 0,
         0xFFFFFFFFu, 1234},
        {"without flag 0x08", krvfixtures::EncodeKrvInfoFrame(north, 6, 0x01), 4, 0, 0, 0, 0, 0},
        {"section past the record", sectionPast, 4, 0, 0, 0, 0, 0},
        {"under 4 bytes", {0x08, 0x00, 0x04}, 4, 0, 0, 0, 0, 0},
        {"empty", {}, 4, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZIDERO_EXT_INFO out;
        // Filled with a non-zero pattern, so a field the conversion forgets to set does not pass
        // for a zero.
        memset(&out, 0xCC, sizeof out);
        EXPECT_EQ(ConvertKrvInfoFrame(c.bytes, out), c.size);
        ExtInfoBlocks blocks;
        // The output is parsed again by the reader of such blocks, which shows that its layout and
        // size fit together.
        ASSERT_TRUE(FindExtInfoBlocks(reinterpret_cast<const uint8_t*>(&out), c.size, blocks));
        EXPECT_EQ(blocks.hasGps, c.size == 48);
        EXPECT_FALSE(blocks.hasSensor || blocks.hasExtra);
        if (!blocks.hasGps) {
            EXPECT_EQ(out.flags, 0);
            continue;
        }
        EXPECT_EQ(blocks.gps.valid, c.valid);
        EXPECT_DOUBLE_EQ(blocks.gps.latitude, c.latitude);
        EXPECT_DOUBLE_EQ(blocks.gps.longitude, c.longitude);
        EXPECT_EQ(blocks.gps.speedUnit, c.speedUnit);
        EXPECT_EQ(blocks.gps.speed, c.speed);
        // Unlike speed and unit, the heading is dropped when the fix is invalid.
        EXPECT_EQ(blocks.gps.heading, c.valid ? north.heading : 0);
    }
}

}  // namespace
