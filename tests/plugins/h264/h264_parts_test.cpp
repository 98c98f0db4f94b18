// avsrc_h264's name rules, position fractions, information blocks and
// key-frame table, directly.
#include <gtest/gtest.h>

#include "media_source/ext_info.h"
#include "plugins/h264/h264_layout.h"
#include "plugins/h264/h264_name.h"
#include "plugins/h264/key_frame_table.h"
#include "tests/plugins/h264/h264_test_support.h"

namespace {

using namespace h264test;

// Channels are read one lower than written: '4' gives 3, while '0' gives an empty list. A name
// that breaks the rule gives no channels, no alarm and type 25. Unlike the disk names, a bare name
// without a folder is accepted.
TEST(H264Parts, NamesTellChannelTimeAlarmAndType) {
    struct Case {
        std::string path;
        bool rule;
        std::vector<int> channels;
        bool alarm;
        int type;
    };
    const std::string good = h264fixtures::H264Name('1', "101530", 'a');
    std::string del = good, high = good, zero = good;
    // These variants change only the character at index 24, and alarm and type change with it: 'a'
    // gives an alarm of type 1, 127 an alarm of type 30, 0xE1 an alarm of type 25 and '0' no
    // alarm.
    del[24] = 127;
    high[24] = static_cast<char>(0xE1);
    zero[24] = '0';
    const Case cases[] = {
        {"/r/" + good, true, {0}, true, 1},
        {"C:\\r\\" + good, true, {0}, true, 1},
        {good, true, {0}, true, 1},
        {"/r/" + zero, true, {0}, false, 25},
        {"/r/" + del, true, {0}, true, 30},
        {"/r/" + high, true, {0}, true, 25},
        {"/r/" + h264fixtures::H264Name('4', "101530"), true, {3}, false, 25},
        {"/r/" + h264fixtures::H264Name('0', "101530"), true, {}, false, 25},
        {"/r/" + good + "x", false, {}, false, 25},
        {"/r/" + good.substr(1), false, {}, false, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(H264BaseName(c.path.c_str()) != nullptr, c.rule);
        // The export answers 0 for a name it accepts and 1 for one it refuses, the reverse of a
        // truth value.
        EXPECT_EQ(Module().ZIDERO_CheckFileName(c.path.c_str()), c.rule ? 0 : 1);
        std::vector<int> channels;
        H264NameChannels(c.path.c_str(), channels);
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(H264NameIsAlarm(c.path.c_str()), c.alarm);
        EXPECT_EQ(H264NameType(c.path.c_str()), c.type);
        SYSTEMTIME time{};
        EXPECT_EQ(H264NameTime(c.path.c_str(), &time), c.rule);
        if (c.rule) {
            EXPECT_EQ(time.wYear, 2012);
            EXPECT_EQ(time.wMonth, 1);
            EXPECT_EQ(time.wDay, 1);
            EXPECT_EQ(time.wHour, 10);
            EXPECT_EQ(time.wMinute, 15);
            EXPECT_EQ(time.wSecond, 30);
        }
    }
}

TEST(H264Parts, MinuteFractionsReadAsDecimalDigits) {
    EXPECT_DOUBLE_EQ(h264rec::MinuteFractionToDegrees(0, 0, 5432), 0.5432 / 60);
    EXPECT_DOUBLE_EQ(h264rec::MinuteFractionToDegrees(22, 30, 0), 22.5);
    EXPECT_NEAR(h264rec::MinuteFractionToDegrees(1, 0, 4294967295u), 1 + 0.4294967295 / 60, 1e-12);
    EXPECT_DOUBLE_EQ(h264rec::MinuteFractionToDegrees(-10, -30, 0), -10.5);  // no hemisphere sign of its own
}

// One 48-byte block is varied by status, length and sensor part. 44 bytes are enough for a 48-byte
// frame, while 43 give none. A status other than 'A' still gives a frame, but with valid 0 and
// speed 0 despite the 0x10 in the block.
TEST(H264Parts, InformationBlocksGiveGpsAndSensors) {
    std::vector<uint8_t> block(48, 0);
    block[8] = 'A';
    // This byte is widened with its sign, so 0xFF comes out as the speed unit 0xFFFFFFFF.
    block[9] = 0xFF;
    block[10] = 0x10;
    // 22 degrees and 30 minutes make the latitude 22.5.
    block[12] = 22;
    block[13] = 30;
    block[14] = 135;  // read signed: -121
    block[24] = 0x20;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t size;
        uint32_t valid;
    };
    std::vector<uint8_t> invalid = block;
    invalid[8] = 'V';
    std::vector<uint8_t> sensors = block;
    sensors.resize(72, 0);
    // 0xFD is widened with its sign to 16 bits, giving 0xFFFD. The 1 at index 43 must not show up
    // in sensorScale.
    sensors[40] = 0xFD;
    sensors[43] = 1;
    const Case cases[] = {
        {"valid", block, 48, 1},
        {"not 'A'", invalid, 48, 0},
        {"with sensors", sensors, 72, 1},
        {"43 bytes", {block.begin(), block.begin() + 43}, 0, 0},
        {"44 bytes", {block.begin(), block.begin() + 44}, 48, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZIDERO_EXT_INFO out{};
        ASSERT_EQ(h264rec::BuildInfoFrame(c.bytes, out), c.size);
        // A refused block has no frame in which to look for GPS or sensor parts.
        if (c.size == 0) continue;
        ExtInfoBlocks blocks;
        ASSERT_TRUE(FindExtInfoBlocks(reinterpret_cast<const uint8_t*>(&out), c.size, blocks));
        EXPECT_EQ(blocks.gps.valid, c.valid);
        EXPECT_EQ(blocks.hasSensor, c.size == 72);
        if (c.valid) {
            EXPECT_EQ(blocks.gps.speedUnit, 0xFFFFFFFFu);
            EXPECT_EQ(blocks.gps.speed, 0x10);
            EXPECT_EQ(blocks.gps.heading, 0x20);
            EXPECT_DOUBLE_EQ(blocks.gps.latitude, 22.5);
            EXPECT_DOUBLE_EQ(blocks.gps.longitude, -121.0);
        } else {
            EXPECT_EQ(blocks.gps.speed, 0);
        }
        if (blocks.hasSensor) {
            EXPECT_EQ(blocks.sensor.sensorX, 0xFFFD);
            EXPECT_EQ(blocks.sensor.sensorScale, 0);
        }
    }
    // 35 bytes are too few to hold the distance, so 0 is returned.
    EXPECT_EQ(h264rec::BackDistance({block.begin(), block.begin() + 35}), 0u);
}

// Entries are added out of order, and 3 twice, yet five remain. Near() picks the closest entry:
// 4.9 s is 0.9 s from 4 s and 1.1 s from 6 s, so it gives 4 s.
TEST(H264Parts, TheKeyFrameTableFindsAnEntryWithinASecond) {
    KeyFrameTable table;
    for (uint64_t i : {5, 1, 3, 2, 4, 3}) table.Add(0x10000 + i * 1000, i * 2000000);
    table.Add(uint64_t{1} << 33, 99000000);  // beyond 4 GiB: not kept
    EXPECT_EQ(table.Size(), 5u);
    struct Case {
        uint64_t time;
        bool found;
        uint64_t entryTime;
    };
    // The limit is inclusive: 11 s is exactly 1 s from the last entry at 10 s and finds it. 0.5 s
    // is 1.5 s from the first entry at 2 s and finds nothing.
    const Case cases[] = {
        {4000000, true, 4000000},  {4900000, true, 4000000}, {5500000, true, 6000000},
        {11000000, true, 10000000}, {12000001, false, 0},     {500000, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const auto entry = table.Near(c.time, 1000000);
        // A wrong result stops the test here, before the entry is read.
        ASSERT_EQ(entry.has_value(), c.found);
        if (entry) {
            EXPECT_EQ(uint64_t{entry->time}, c.entryTime);
        }
    }
}

}  // namespace
