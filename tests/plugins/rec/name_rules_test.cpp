// The record files' naming rules, through ZIDERO_CheckFileName and through
// the rule functions for what a name carries.
#include <gtest/gtest.h>

#include "plugins/rec/record_name.h"
#include "tests/plugins/rec/rec_test_support.h"

namespace rectest {
namespace {

TEST(NameRulesTest, CheckFileNameTakesOnlyRecordNames) {
    struct Case {
        const char* path;
        int result;
    };
    const Case cases[] = {
        {"/r/H1000000011_x.264", 0},
        {"/r/M1000000011_x.264", 0},
        {"/r/F1000000011_x.asf", 0},
        {"/r/F1000000011_x.ASF", 0},
        {"C:\\rec\\H1000000011_x.264", 0},
        {"/r/H1000000011.264", 0},       // 15 characters
        {"/r/H10000001.264", 1},         // 14 characters
        {"/r/h1000000011_x.264", 1},     // lower-case letter
        {"/r/H1000000011_x.asf", 1},     // H with .asf
        {"/r/F1000000011_x.264", 1},     // F with .264
        {"/r/H1000000011_x.2640", 1},
        {"H1000000011_x.264", 1},        // no folder
        {"/r/X1000000011_x.264", 1},
        {"/r/", 1},
        {nullptr, 1},
    };
    for (const Case& test : cases)
        EXPECT_EQ(Module().ZIDERO_CheckFileName(test.path), test.result) << (test.path ? test.path : "null");
}

// Counted from the letter at 0, the time is at 1 to 6, the alarm at 9, the channel at 10 and the
// type at 11. The channel is stored one higher than it is returned, so '4' gives 3 and '0' gives
// -1. The type goes on past 9 with letters: A is 10 and Z is 35. A time pair with a non-digit
// counts as 0 as a whole, so "1a" is not 1.
TEST(NameRulesTest, NamesCarryTimeChannelAlarmAndType) {
    struct Case {
        const char* path;
        int hour, minute, second, channel, alarm, type;
    };
    const Case cases[] = {
        {"/r/H12345600011_x.264", 12, 34, 56, 0, 0, 1},
        {"/r/M00000000140_x.264", 0, 0, 0, 3, 1, 0},
        {"/r/F23595900098_x.asf", 23, 59, 59, 8, 0, 8},
        {"/r/H1200000000A_x.264", 12, 0, 0, -1, 0, 10},
        {"\\\\r\\H1a2b3c00011_x.264", 0, 0, 0, 0, 0, 1},  // non-digits read 0
        {"/r/H1000000031Z.264", 10, 0, 0, 0, 3, 35},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.path);
        SYSTEMTIME time{};
        time.wYear = 2001;
        // None of the rows expects 99, so an output that was never written fails its check.
        int channel = 99, alarm = 99, type = 99;
        ASSERT_TRUE(RecordNameTime(test.path, &time));
        ASSERT_TRUE(RecordNameChannel(test.path, &channel));
        ASSERT_TRUE(RecordNameAlarm(test.path, &alarm));
        ASSERT_TRUE(RecordNameType(test.path, &type));
        EXPECT_EQ(time.wYear, 2001);  // dates are not touched
        EXPECT_EQ(time.wHour, test.hour);
        EXPECT_EQ(time.wMinute, test.minute);
        EXPECT_EQ(time.wSecond, test.second);
        EXPECT_EQ(channel, test.channel);
        EXPECT_EQ(alarm, test.alarm);
        EXPECT_EQ(type, test.type);
    }
    // A refused name must leave the caller's value as it was.
    int channel = 7;
    EXPECT_FALSE(RecordNameChannel("/r/h1234560011_x.264", &channel));
    EXPECT_EQ(channel, 7);
}

}  // namespace
}  // namespace rectest
