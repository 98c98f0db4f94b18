// Time texts and the local calendar arithmetic of the program, in the CST-8
// test zone and under a summer-time zone.
#include "foundation/time_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/core/clock.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/test_time.h"

namespace {

using testsupport::kSummerTimeZone;
using testsupport::MakeSystemTime;
using testsupport::ScopedTimeZone;
using testsupport::SystemTimeText;
using testsupport::UtcSeconds;

}  // namespace

TEST(TimeFormat, DurationsAndClockTexts) {
    struct Case {
        uint32_t seconds;
        const char* duration;
        const char* hms;
    };
    // FormatDuration changes form at 60 and at 3600 seconds, while FormatSecondsHms always gives
    // three parts. Hours never wrap into days and grow past two digits: 4294967295 is 1193046 *
    // 3600 + 28 * 60 + 15.
    const Case cases[] = {
        {0, "0s", "00:00:00"},
        {45, "45s", "00:00:45"},
        {59, "59s", "00:00:59"},
        {60, "01:00", "00:01:00"},
        {125, "02:05", "00:02:05"},
        {3599, "59:59", "00:59:59"},
        {3600, "01:00:00", "01:00:00"},
        {86'400, "24:00:00", "24:00:00"},
        {90'000, "25:00:00", "25:00:00"},
        {360'000, "100:00:00", "100:00:00"},
        {UINT32_MAX, "1193046:28:15", "1193046:28:15"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDuration(c.seconds), QString(c.duration)) << c.seconds;
        EXPECT_EQ(FormatSecondsHms(c.seconds), QString(c.hms)) << c.seconds;
    }
    EXPECT_EQ(FormatHms(5, 7, 9), QString("05:07:09"));
    // The 999 milliseconds are cut off, not rounded up to :04.
    EXPECT_EQ(FormatSystemTime(MakeSystemTime(2013, 6, 1, 8, 5, 3, 999)),
              QString("2013-06-01 08:05:03"));
}

// TZ=CST-8: local 1970-01-01 08:00:00 is the epoch.
TEST(TimeFormat, SystemTimeToTimeTKeepsTheWindowsRangeAndTheEpochSeconds) {
    struct Case {
        SYSTEMTIME time;
        int64_t seconds;
    };
    // Local time is UTC+8, so 00:00:05 on the first day is really -28795, yet the function gives
    // 5; a minute later the answer is -1. The upper end is the last second of the year 3000 in
    // UTC, which is 07:59:59 local time on the next day. One second more gives -1.
    const Case cases[] = {
        {MakeSystemTime(1970, 1, 1, 8, 0, 0), 0},
        {MakeSystemTime(2013, 12, 31, 23, 59, 30, 999), UtcSeconds(2013, 12, 31, 15, 59, 30)},
        // Before the epoch in UTC: only 00:00:ss gives its seconds.
        {MakeSystemTime(1970, 1, 1, 0, 0, 0), 0},
        {MakeSystemTime(1970, 1, 1, 0, 0, 5), 5},
        {MakeSystemTime(1970, 1, 1, 0, 1, 5), -1},
        {MakeSystemTime(1970, 1, 1, 7, 59, 59), -1},
        {MakeSystemTime(1969, 12, 31, 0, 0, 5), -1},
        {MakeSystemTime(3001, 1, 1, 7, 59, 59), 32'535'215'999},
        {MakeSystemTime(3001, 1, 1, 8, 0, 0), -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SystemTimeToTimeT(c.time), c.seconds) << SystemTimeText(c.time);
    }
    // Local midnight is 16:00 UTC on the day before.
    EXPECT_EQ(MakeLocalDayTime(2013, 12, 31), UtcSeconds(2013, 12, 30, 16, 0, 0));
    // Midnight of this day lies before the epoch in UTC; the 0 is the 00:00:ss case of the table
    // above. The day before has no such exception and gives -1.
    EXPECT_EQ(MakeLocalDayTime(1970, 1, 1), 0);
    EXPECT_EQ(MakeLocalDayTime(1969, 12, 31), -1);
}

TEST(TimeFormat, TimeTToSystemTimeGivesZerosOutsideTheRange) {
    // Both ends of the accepted range convert. Weekdays count from Sunday as 0, so 4 is Thursday.
    EXPECT_EQ(SystemTimeText(TimeTToSystemTime(0)), "1970-01-01 08:00:00.000 dow 4");
    EXPECT_EQ(SystemTimeText(TimeTToSystemTime(32'535'215'999)), "3001-01-01 07:59:59.000 dow 4");
    // Comparing with the text of a zeroed structure requires each printed field to be zero, so
    // callers can recognise a failed conversion.
    const std::string zeros = SystemTimeText(SYSTEMTIME{});
    EXPECT_EQ(SystemTimeText(TimeTToSystemTime(-1)), zeros);
    EXPECT_EQ(SystemTimeText(TimeTToSystemTime(UtcSeconds(3001, 6, 1, 0, 0, 0))), zeros);
}

TEST(TimeFormat, SystemTimeAddSecondsCrossesTheYear) {
    const SYSTEMTIME eve = MakeSystemTime(2013, 12, 31, 23, 59, 30, 500);
    // 23:59:30 plus 45 seconds is 00:00:15 of the next year. The 500 milliseconds are dropped and
    // the weekday is computed for the new date.
    EXPECT_EQ(SystemTimeText(SystemTimeAddSeconds(eve, 45)), "2014-01-01 00:00:15.000 dow 3");
    EXPECT_EQ(SystemTimeText(SystemTimeAddSeconds(eve, -45)), "2013-12-31 23:58:45.000 dow 2");
    // INT32_MAX seconds are 24855 days and 03:14:07, so the sum passes midnight once more and ends
    // at 03:13:37. The result lies beyond the range of a signed 32-bit time.
    EXPECT_EQ(SystemTimeText(SystemTimeAddSeconds(eve, INT32_MAX)),
              "2082-01-19 03:13:37.000 dow 1");
    // Before 1970 nothing converts.
    EXPECT_EQ(SystemTimeText(SystemTimeAddSeconds(eve, INT32_MIN)), SystemTimeText(SYSTEMTIME{}));
}

TEST(TimeFormat, AddingNothingKeepsTheTimeInAndOutOfSummerTime) {
    // Replaces the test zone for this test only; the expected UTC values below are two hours
    // behind local time in July.
    ScopedTimeZone zone(kSummerTimeZone);
    // If the way to seconds and the way back used different offsets, the hour would move here.
    // Milliseconds are dropped even when nothing is added.
    EXPECT_EQ(SystemTimeText(SystemTimeAddSeconds(MakeSystemTime(2012, 7, 15, 12, 30, 0, 250), 0)),
              "2012-07-15 12:30:00.000 dow 0");
    EXPECT_EQ(SystemTimeText(SystemTimeAddSeconds(MakeSystemTime(2012, 1, 15, 12, 30, 0, 250), 0)),
              "2012-01-15 12:30:00.000 dow 0");
    EXPECT_EQ(SystemTimeToTimeT(MakeSystemTime(2012, 7, 15, 12, 30, 0)),
              UtcSeconds(2012, 7, 15, 10, 30, 0));
    EXPECT_EQ(MakeLocalDayTime(2012, 7, 15), UtcSeconds(2012, 7, 14, 22, 0, 0));
}

TEST(TimeFormat, CalendarDays) {
    // 2000 is divisible by 400 and keeps its leap day; 1900 is divisible by 100 only and loses it.
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2012, 2), 29);
    EXPECT_EQ(DaysInMonth(2013, 2), 28);
    EXPECT_EQ(DaysInMonth(2013, 1), 31);
    EXPECT_EQ(DaysInMonth(2013, 4), 30);
    EXPECT_EQ(DaysInMonth(2013, 12), 31);
    // A month outside 1 to 12 gives 30 instead of an error, so the result does not tell a caller
    // that the month was wrong.
    EXPECT_EQ(DaysInMonth(2013, 13), 30);
    EXPECT_EQ(DaysInMonth(2013, 0), 30);
    EXPECT_TRUE(IsLeapYear(2400));
    EXPECT_FALSE(IsLeapYear(2100));

    // The year decides before month and day, though both are smaller in the first date. Only the
    // sign of the result is promised here.
    EXPECT_GT(CompareDateYmd({2013, 1, 2}, {2012, 12, 31}), 0);
    EXPECT_EQ(CompareDateYmd({2013, 1, 2}, {2013, 1, 2}), 0);
    EXPECT_LT(CompareDateYmd({2013, 1, 2}, {2013, 1, 3}), 0);

    // The dates are ignored.
    EXPECT_EQ(
        DiffTimeOfDay(MakeSystemTime(2013, 5, 2, 0, 0, 10), MakeSystemTime(2013, 5, 1, 23, 59, 50)),
        -86'380);
    // First minus second: 86390 - 10 = 86380. The result is not wrapped to the shorter way round
    // midnight, which would be -20.
    EXPECT_EQ(
        DiffTimeOfDay(MakeSystemTime(2013, 5, 1, 23, 59, 50), MakeSystemTime(2000, 1, 1, 0, 0, 10)),
        86'380);
}

TEST(TimeFormat, ParseHmsReadsWhatIsThere) {
    struct Case {
        QString text;
        int read;
        int32_t hours, minutes, seconds;  // starting from 7, 7, 7
    };
    const QString fits = QString("1:2:3") + QString(250, ' ');  // 255 bytes
    // The count is the number of fields read, and -1 stands for no input at all. Blanks before a
    // number are skipped, but a blank before a colon ends the reading. Values are not checked for
    // range. The last row has only 131 characters, yet it is refused, as the limit counts encoded
    // bytes: 257 at two bytes for each of the 126 characters, 383 at three.
    const Case cases[] = {
        {"1:2:3", 3, 1, 2, 3},
        {"12:30", 2, 12, 30, 7},
        {" 12 : 30", 1, 12, 7, 7},
        {"abc", 0, 7, 7, 7},
        {"", -1, 7, 7, 7},
        {"-1:99:100000", 3, -1, 99, 100'000},
        {fits, 3, 1, 2, 3},
        // 256 bytes do not fit the buffer: nothing is read.
        {fits + " ", -1, 7, 7, 7},
        {QString("1:2:3") + QString(126, QChar(0x4e2d)), -1, 7, 7, 7},
    };
    for (const Case& c : cases) {
        // Starting from 7 makes an output that was not written visible in the result.
        int32_t h = 7;
        int32_t m = 7;
        int32_t s = 7;
        EXPECT_EQ(ParseHmsA(c.text, h, m, s), c.read) << c.text.toStdString();
        EXPECT_EQ(h, c.hours) << c.text.toStdString();
        EXPECT_EQ(m, c.minutes) << c.text.toStdString();
        EXPECT_EQ(s, c.seconds) << c.text.toStdString();
    }
}

TEST(TimeFormat, ParseTimeOfDayTouchesOnlyTheTime) {
    struct Case {
        const char* text;
        const char* fields;
    };
    // Unlike ParseHmsA, parts missing from the text become 0: "12:30" sets the seconds to 00 and
    // does not leave them at 9. Text without digits gives midnight and no error.
    const Case cases[] = {
        {"1:2:3", "2013-05-06 01:02:03.250 dow 1"},
        {"12:30", "2013-05-06 12:30:00.250 dow 1"},
        {"no digits", "2013-05-06 00:00:00.250 dow 1"},
        {"", "2013-05-06 00:00:00.250 dow 1"},
    };
    for (const Case& c : cases) {
        // The hour, minute and second of 9 and the 250 milliseconds are markers: the first three
        // must be overwritten, the last must survive with the date and weekday.
        SYSTEMTIME time = MakeSystemTime(2013, 5, 6, 9, 9, 9, 250);
        time.wDayOfWeek = 1;
        ParseTimeOfDay(c.text, time);
        EXPECT_EQ(SystemTimeText(time), c.fields) << c.text;
    }
}
