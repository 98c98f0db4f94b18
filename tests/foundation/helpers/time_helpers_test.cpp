// Tick arithmetic, date texts and the exact calendar arithmetic on
// SYSTEMTIME values, wild field values included.
#include "foundation/helpers/time_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "tests/support/test_time.h"

namespace {

using testsupport::MakeSystemTime;
using testsupport::SystemTimeText;

// Reference value from the C library: timegm reads the fields as UTC, so the time zone plays no
// part.
int64_t Timegm(const SYSTEMTIME& t) {
    tm fields = core::TmFromSystemTime(t);
    return timegm(&fields);
}

// Fixes the tick count for one scope and restores the clock at its end, even when a failed
// assertion leaves the test early. Copying is barred because the copy's destructor would restore
// the clock too soon.
class TestTick {
public:
    explicit TestTick(DWORD tick) { core::TestClock::SetTick(tick); }
    ~TestTick() { core::TestClock::Reset(); }
    TestTick(const TestTick&) = delete;
    TestTick& operator=(const TestTick&) = delete;
};

}  // namespace

TEST(TimeHelpers, TicksElapsedCountsAcrossTheWrap) {
    struct Case {
        DWORD start, now, milliseconds;
        bool elapsed;
    };
    // Reaching the limit counts as elapsed: 150 - 100 = 50 satisfies 50 but not 51. The last row
    // is the longest wrap: 0xFFFFFFFF - 1 + 0 = 0xFFFFFFFE, exactly its limit.
    const Case cases[] = {
        {100, 150, 50, true},
        {100, 150, 51, false},
        {100, 100, 0, true},
        // Wrapped: 0xFFFFFFFF - 0xFFFFFF00 + 0x10 = 0x10F.
        {0xFFFFFF00u, 0x10, 0x10F, true},
        {0xFFFFFF00u, 0x10, 0x110, false},
        {1, 0, 0xFFFFFFFEu, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TicksElapsed(&c.start, c.now, c.milliseconds), c.elapsed)
            << std::hex << c.start << " " << c.now << " " << c.milliseconds;
    }
}

TEST(TimeHelpers, TickElapsedReadsTheTickCount) {
    TestTick tick(0x10);
    // Same numbers as the wrapped rows above, with the current tick now coming from the clock
    // instead of an argument.
    const DWORD start = 0xFFFFFF00u;
    EXPECT_TRUE(TickElapsed(&start, 0x10F));
    EXPECT_FALSE(TickElapsed(&start, 0x110));
    EXPECT_EQ(start, 0xFFFFFF00u);
}

TEST(TimeHelpers, DateTexts) {
    // The 999 milliseconds are dropped, not rounded up to 08:05:10.
    EXPECT_STREQ(FormatDateTimeA(MakeSystemTime(2016, 6, 23, 8, 5, 9, 999)), "2016-06-23 08:05:09");
    EXPECT_STREQ(FormatDateA(MakeSystemTime(2016, 6, 23, 8, 5, 9)), "2016-06-23");
    // A year below 1000 is padded to four places with a space, while month and day are padded with
    // zeros.
    EXPECT_STREQ(FormatDateA(MakeSystemTime(800, 1, 2)), " 800-01-02");
}

TEST(TimeHelpers, NowTextIsLocalTime) {
    // The wall time is set in UTC: 20:30:15 plus eight hours is 04:30:15 on the next day, so the
    // date has to move as well.
    core::TestClock::SetWallTime(MakeSystemTime(2016, 6, 23, 20, 30, 15));
    const CStrA now = NowText();
    core::TestClock::Reset();
    EXPECT_STREQ(now, "2016-06-24 04:30:15") << "TZ is eight hours east of UTC";
}

TEST(TimeHelpers, KeyIsExactSecondsSince1970) {
    // The last two rows are the ends of the int32 range: 2038-01-19 03:14:07 is 2^31 - 1 and
    // 1901-12-13 20:45:52 is -2^31. One second past the upper end is checked further down.
    const SYSTEMTIME valid[] = {
        MakeSystemTime(1970, 1, 1),
        MakeSystemTime(1999, 12, 31, 23, 59, 59),
        MakeSystemTime(2000, 2, 29, 12),
        MakeSystemTime(2016, 1, 31, 12),
        MakeSystemTime(2016, 2, 1, 12),
        MakeSystemTime(2016, 12, 31, 23, 59, 59),
        MakeSystemTime(2017, 1, 1),
        MakeSystemTime(2037, 7, 4, 1, 2, 3),
        MakeSystemTime(2038, 1, 19, 3, 14, 7),
        MakeSystemTime(1901, 12, 13, 20, 45, 52),
    };
    for (const SYSTEMTIME& t : valid) EXPECT_EQ(SystemTimeKey(t), Timegm(t)) << SystemTimeText(t);

    // A month counted as 31 days would put 2016-02-01 at +0 from 01-31 + 1 day.
    EXPECT_EQ(SystemTimeKey(MakeSystemTime(2016, 1, 31, 12)) + 86400,
              SystemTimeKey(MakeSystemTime(2016, 2, 1, 12)));
    EXPECT_EQ(SystemTimeKey(MakeSystemTime(2016, 12, 31, 23, 59, 59)) + 1,
              SystemTimeKey(MakeSystemTime(2017, 1, 1)));
    // Milliseconds do not enter the key.
    EXPECT_EQ(SystemTimeKey(MakeSystemTime(2016, 1, 1, 0, 0, 0, 999)),
              SystemTimeKey(MakeSystemTime(2016, 1, 1)));

    // Held to the int32 range outside 1901..2038.
    EXPECT_EQ(SystemTimeKey(MakeSystemTime(2038, 1, 19, 3, 14, 8)), INT32_MAX);
    EXPECT_EQ(SystemTimeKey(MakeSystemTime(2100, 1, 1)), INT32_MAX);
    EXPECT_EQ(SystemTimeKey(MakeSystemTime(1800, 1, 1)), INT32_MIN);
}

TEST(TimeHelpers, WildFieldsCarryOver) {
    struct Case {
        SYSTEMTIME wild;
        SYSTEMTIME same;
    };
    // Out-of-range fields carry into the next larger one. Month 13 is January of the next year and
    // month 0 is December of the year before. Day 0 is the last day of the previous month, which
    // is February 29 in leap year 2016, and February 30 is then one day past it.
    const Case cases[] = {
        {MakeSystemTime(2016, 13, 1), MakeSystemTime(2017, 1, 1)},
        {MakeSystemTime(2016, 0, 1), MakeSystemTime(2015, 12, 1)},
        {MakeSystemTime(2016, 3, 0), MakeSystemTime(2016, 2, 29)},
        {MakeSystemTime(2016, 2, 30), MakeSystemTime(2016, 3, 1)},
        {MakeSystemTime(2016, 1, 1, 24), MakeSystemTime(2016, 1, 2)},
        {MakeSystemTime(2016, 1, 1, 0, 0, 60), MakeSystemTime(2016, 1, 1, 0, 1)},
        {MakeSystemTime(2016, 1, 1, 0, 60), MakeSystemTime(2016, 1, 1, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SystemTimeKey(c.wild), SystemTimeKey(c.same)) << SystemTimeText(c.wild);
        EXPECT_EQ(CompareSystemTimes(c.wild, c.same), 0) << SystemTimeText(c.wild);
        EXPECT_EQ(SystemTimeDiffSeconds(c.wild, c.same), 0) << SystemTimeText(c.wild);
        // One second is added to both forms, so equal texts show that the wild fields were
        // resolved before the addition.
        SYSTEMTIME shifted{};
        SYSTEMTIME expected{};
        SystemTimeAddSecondsFt(&shifted, c.wild, 1);
        SystemTimeAddSecondsFt(&expected, c.same, 1);
        EXPECT_EQ(SystemTimeText(shifted), SystemTimeText(expected)) << SystemTimeText(c.wild);
    }

    // Every field at its largest still gives defined results.
    SYSTEMTIME largest{};
    // SYSTEMTIME is eight consecutive WORD members starting with wYear, so this fills the whole
    // structure.
    std::fill_n(&largest.wYear, 8, WORD{0xFFFF});
    const SYSTEMTIME zero{};
    EXPECT_EQ(SystemTimeKey(largest), INT32_MAX);
    EXPECT_EQ(CompareSystemTimes(largest, zero), 1);
    // The true distance is too large for an int, so it is held at the limit matching its sign.
    EXPECT_EQ(SystemTimeDiffSeconds(largest, zero), INT_MAX);
    EXPECT_EQ(SystemTimeDiffSeconds(zero, largest), INT_MIN);
}

TEST(TimeHelpers, CompareOrdersToTheSecond) {
    EXPECT_EQ(
        CompareSystemTimes(MakeSystemTime(2016, 12, 31, 23, 59, 59), MakeSystemTime(2017, 1, 1)),
        -1);
    EXPECT_EQ(
        CompareSystemTimes(MakeSystemTime(2017, 1, 1), MakeSystemTime(2016, 12, 31, 23, 59, 59)),
        1);
    EXPECT_EQ(CompareSystemTimes(MakeSystemTime(2017, 1, 1, 0, 0, 0, 1),
                                 MakeSystemTime(2017, 1, 1, 0, 0, 0, 999)),
              0);
    SYSTEMTIME otherWeekday = MakeSystemTime(2017, 1, 1);
    // 2017-01-01 was a Sunday, which is 0, so 3 contradicts the date. The comparison has to ignore
    // the field.
    otherWeekday.wDayOfWeek = 3;
    EXPECT_EQ(CompareSystemTimes(otherWeekday, MakeSystemTime(2017, 1, 1)), 0);

    std::vector<SYSTEMTIME> times = {MakeSystemTime(2017, 3, 1), MakeSystemTime(2016, 2, 29, 23),
                                     MakeSystemTime(2017, 2, 28),
                                     MakeSystemTime(2016, 2, 29, 22, 59, 59)};
    // Less than zero gives std::sort the strict ordering it requires; equal times must not count
    // as smaller. The two times on 2016-02-29 differ by one second.
    std::sort(times.begin(), times.end(),
              [](const SYSTEMTIME& a, const SYSTEMTIME& b) { return CompareSystemTimes(a, b) < 0; });
    EXPECT_EQ(SystemTimeText(times[0]), SystemTimeText(MakeSystemTime(2016, 2, 29, 22, 59, 59)));
    EXPECT_EQ(SystemTimeText(times[3]), SystemTimeText(MakeSystemTime(2017, 3, 1)));
}

TEST(TimeHelpers, AddSecondsCrossesMonthAndYearEnds) {
    struct Case {
        SYSTEMTIME start;
        int64_t seconds;
        SYSTEMTIME expected;
        int weekday;
    };
    // Weekdays count from 0 for Sunday. 2015 has no February 29, so one day after the 28th is
    // March 1, while leap year 2000 needs 366 days to reach the next January 1. In the INT64_MIN
    // row the date stops at the start of 1601, yet the 7 milliseconds are kept.
    const Case cases[] = {
        {MakeSystemTime(2016, 2, 28, 23, 59, 30, 250), 60,
         MakeSystemTime(2016, 2, 29, 0, 0, 30, 250), 1},
        {MakeSystemTime(2017, 1, 1, 0, 0, 10), -60, MakeSystemTime(2016, 12, 31, 23, 59, 10), 6},
        {MakeSystemTime(2015, 2, 28, 12), 86400, MakeSystemTime(2015, 3, 1, 12), 0},
        {MakeSystemTime(2016, 6, 23), 0, MakeSystemTime(2016, 6, 23), 4},
        {MakeSystemTime(2000, 1, 1), 366LL * 86400, MakeSystemTime(2001, 1, 1), 1},
        {MakeSystemTime(2038, 1, 19, 3, 14, 7), 1, MakeSystemTime(2038, 1, 19, 3, 14, 8), 2},
        // Held to what a FILETIME carries.
        {MakeSystemTime(2016, 1, 1, 0, 0, 0, 7), INT64_MIN,
         MakeSystemTime(1601, 1, 1, 0, 0, 0, 7), 1},
        {MakeSystemTime(2016, 1, 1), INT64_MAX, MakeSystemTime(30828, 9, 14, 2, 48, 5), 4},
    };
    for (const Case& c : cases) {
        SYSTEMTIME expected = c.expected;
        // The weekday is set by hand from the table, so the expected value does not take it from
        // the function being tested.
        expected.wDayOfWeek = static_cast<WORD>(c.weekday);
        SYSTEMTIME out{};
        EXPECT_EQ(SystemTimeAddSecondsFt(&out, c.start, c.seconds), &out);
        EXPECT_EQ(SystemTimeText(out), SystemTimeText(expected))
            << SystemTimeText(c.start) << " + " << c.seconds;
    }

    SYSTEMTIME inPlace = MakeSystemTime(2016, 2, 28, 23, 59, 30);
    // Source and target are the same object, so the result must not depend on fields that have
    // already been overwritten.
    SystemTimeAddSecondsFt(&inPlace, inPlace, 60);
    EXPECT_EQ(SystemTimeText(inPlace), SystemTimeText([] {
                  SYSTEMTIME t = MakeSystemTime(2016, 2, 29, 0, 0, 30);
                  t.wDayOfWeek = 1;
                  return t;
              }()));
}

TEST(TimeHelpers, DiffIsFirstMinusSecond) {
    struct Case {
        SYSTEMTIME first, second;
        int seconds;
    };
    // 2016-02-28 to 03-01 is two days because of the leap day. In the millisecond rows 10 - 0.5 =
    // 9.5 gives 9 and -9.5 gives -9, where rounding down would give -10.
    const Case cases[] = {
        {MakeSystemTime(2016, 6, 23, 12, 0, 10), MakeSystemTime(2016, 6, 23, 12), 10},
        {MakeSystemTime(2016, 6, 23, 12), MakeSystemTime(2016, 6, 23, 12, 0, 10), -10},
        {MakeSystemTime(2016, 3, 1), MakeSystemTime(2016, 2, 28), 2 * 86400},
        // Milliseconds count, and the result is truncated toward zero.
        {MakeSystemTime(2016, 6, 23, 12, 0, 10), MakeSystemTime(2016, 6, 23, 12, 0, 0, 500), 9},
        {MakeSystemTime(2016, 6, 23, 12, 0, 0, 500), MakeSystemTime(2016, 6, 23, 12, 0, 10), -9},
        {MakeSystemTime(2016, 6, 23, 12, 0, 0, 999), MakeSystemTime(2016, 6, 23, 12), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SystemTimeDiffSeconds(c.first, c.second), c.seconds)
            << SystemTimeText(c.first) << " - " << SystemTimeText(c.second);
    }
}
