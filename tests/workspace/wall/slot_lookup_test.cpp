// Choosing the slot to play by time and by channel path, and the lamps a
// status record lights.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/time_format.h"
#include "tests/support/test_time.h"
#include "workspace/wall/slot_lookup.h"
#include "workspace/wall/wall_lamps.h"

namespace {

RecordFileEntry SlotAt(const SYSTEMTIME& start, uint32_t durationMs) {
    RecordFileEntry entry{};
    entry.group.count = 1;
    entry.group.start = start;
    entry.group.durationMs = durationMs;
    return entry;
}

void SetPath(RecordFileEntry& entry, int channel, const char* path) {
    std::strncpy(entry.group.paths[channel], path, sizeof(entry.group.paths[channel]) - 1);
}

TEST(SlotLookup, PlaysTheSlotThatHoldsTheTimeOrTheLastNearbyOne) {
    // Slot 0: 10:00:00 for 60.5 s (ends 10:01:01); slot 1: 10:04:00 for 60 s
    // (ends 10:05:00); slot 2: 10:20:00 for 10 s.
    const std::vector<RecordFileEntry> list = {
        SlotAt(testsupport::MakeSystemTime(2026, 3, 2, 10, 0, 0), 60500),
        SlotAt(testsupport::MakeSystemTime(2026, 3, 2, 10, 4, 0), 60000),
        SlotAt(testsupport::MakeSystemTime(2026, 3, 2, 10, 20, 0), 10000),
    };
    const int64_t t0 = SystemTimeToTimeT(list[0].group.start);
    const struct {
        int64_t secondsFromFirstStart;
        int index;
        int64_t offset;
    } kCases[] = {
        {0, 0, 0},           // at the start
        {30, 0, 30},         // inside
        {61, 0, 61},         // at the end rounded up to whole seconds
        {62, 1, 0},          // near both, held by none: the later one, from its start
        {240, 1, 0},         // slot 1's start
        {-200, 0, 0},        // 200 s before the first: from its start
        {-300, 0, 0},        // the nearby edge is included
        {-301, -1, 0},       // too far before
        {899, -1, 0},        // beyond 10:05 + 300, before 10:20 - 300: nothing
        {1200 - 250, 2, 0},  // before slot 2, near it
        {1210 + 300, 2, 310},  // after slot 2's end, near it: the offset counts from its start
        {1210 + 301, -1, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.secondsFromFirstStart);
        const auto found = wall::FindSlotAtTime(list, t0 + c.secondsFromFirstStart);
        if (c.index < 0) {
            EXPECT_FALSE(found.has_value());
            continue;
        }
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->index, c.index);
        EXPECT_EQ(found->offsetSeconds, c.offset);
    }
}

TEST(SlotLookup, HoldingSlotWinsOverAnEarlierNearbyOneAndInvalidStartsAreSkipped) {
    std::vector<RecordFileEntry> list = {
        SlotAt(testsupport::MakeSystemTime(2026, 3, 2, 10, 0, 0), 10000),
        SlotAt(testsupport::MakeSystemTime(2026, 3, 2, 10, 1, 0), 10000),
        SlotAt(testsupport::MakeSystemTime(0, 0, 0), 0xFFFFFFFFu),  // no valid start
    };
    const int64_t t0 = SystemTimeToTimeT(list[0].group.start);
    const auto held = wall::FindSlotAtTime(list, t0 + 65);
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(held->index, 1);
    EXPECT_EQ(held->offsetSeconds, 5);
    // The invalid slot would span early 1970 if its start were taken as -1.
    EXPECT_FALSE(wall::FindSlotAtTime(list, 1000).has_value());
    EXPECT_FALSE(wall::FindSlotAtTime({}, t0).has_value());
}

TEST(SlotLookup, FindsAChannelPathWithAsciiCaseFoldedWithinTheUsedChannels) {
    std::vector<RecordFileEntry> list(3);
    list[0].group.count = 2;
    SetPath(list[0], 0, "/rec/A/ch1.264");
    SetPath(list[0], 1, "/rec/A/ch2.264");
    SetPath(list[0], 2, "/rec/A/unused.264");  // beyond the count
    list[1].group.count = 1;
    SetPath(list[1], 0, "/rec/B/Caf\xC3\x89.264");
    list[2].group.count = 0xFFFFFFFFu;  // a wild count reads the sixteen fields only
    std::memset(list[2].group.paths[15], 'x', sizeof(list[2].group.paths[15]));  // no terminator
    SetPath(list[2], 3, "/rec/C/ch4.264");
    const struct {
        const char* path;
        int index;
    } kCases[] = {
        {"/rec/A/ch2.264", 0},
        {"/REC/a/CH1.264", 0},
        {"/rec/A/unused.264", -1},
        {"/rec/a/ch2.26", -1},             // a prefix is no match
        {"/rec/b/caf\xC3\x89.264", 1},     // ASCII folded, the UTF-8 bytes as they stand
        {"/rec/b/caf\xC3\xA9.264", -1},
        {"/rec/c/CH4.264", 2},
        {"", -1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(wall::FindSlotByPath(list, c.path), c.index);
    }
    EXPECT_EQ(wall::FindSlotByPath(list, std::string(260, 'x')), 2);
}

TEST(WallLamps, StatusBitsLightTheLamps) {
    const struct {
        uint8_t status1, status2, inputBits;
        wall::LampStates lamps;
    } kCases[] = {
        {0, 0, 0, {}},
        {0, 0, 0x20, {true, false, false, false, false}},
        {0, 0, 0xDF, {}},  // every other input bit
        {7, 0, 0, {false, false, true, false, false}},
        {0, 0x02, 0, {false, true, false, true, false}},  // second alarm and left turn share the bit
        {0, 0x04, 0, {false, false, false, false, true}},
        {0, 0xF9, 0, {}},
        {1, 0x06, 0x20, {true, true, true, true, true}},
    };
    for (const auto& c : kCases) {
        ZIDERO_EXTRA_INFO extra{};
        extra.statusBytes[0] = 0xFF;  // never read by the lamps
        extra.statusBytes[1] = c.status1;
        extra.statusBytes[2] = c.status2;
        extra.inputBits = c.inputBits;
        const wall::LampStates got = wall::LampStatesOf(extra);
        SCOPED_TRACE(testing::Message() << int(c.status1) << ' ' << int(c.status2) << ' ' << int(c.inputBits));
        EXPECT_EQ(got.alarm1, c.lamps.alarm1);
        EXPECT_EQ(got.alarm2, c.lamps.alarm2);
        EXPECT_EQ(got.brake, c.lamps.brake);
        EXPECT_EQ(got.leftTurn, c.lamps.leftTurn);
        EXPECT_EQ(got.rightTurn, c.lamps.rightTurn);
    }
}

}  // namespace
