// Calendar arithmetic, the Windows time conversions and the test clock.
#include "platform/core/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "tests/support/scoped_time_zone.h"
#include "tests/support/test_time.h"

namespace {

using testsupport::MakeSystemTime;


// Compares field by field without normalising, so it also serves for values no calendar has, such
// as month 13. The weekday counts from Sunday as 0.
void ExpectTime(const SYSTEMTIME& t, int y, int mo, int d, int h, int mi, int s, int ms,
                int weekday) {
    EXPECT_EQ(t.wYear, y);
    EXPECT_EQ(t.wMonth, mo);
    EXPECT_EQ(t.wDay, d);
    EXPECT_EQ(t.wHour, h);
    EXPECT_EQ(t.wMinute, mi);
    EXPECT_EQ(t.wSecond, s);
    EXPECT_EQ(t.wMilliseconds, ms);
    EXPECT_EQ(t.wDayOfWeek, weekday);
}

// Ticks of 100 ns between 1601-01-01 and 1970-01-01: 134774 days * 86400 s * 10,000,000.
constexpr uint64_t kUnixEpochTicks = 116444736000000000ull;

}  // namespace

TEST(CivilCalendar, KnownDaysAndWeekdays) {
    struct Case {
        int64_t year;
        unsigned month, day;
        int64_t days;
        unsigned weekday;
    };
    // Days count from 1970-01-01, a Thursday (4), so the weekday is (days + 4) modulo 7: 47540 + 4
    // divides evenly and gives Sunday, 0. Before 1970 the remainder has to be brought back above
    // zero: -134770 leaves -6, which becomes 1, a Monday.
    const Case cases[] = {
        {1601, 1, 1, -134774, 1},  // FILETIME epoch, a Monday
        {1900, 3, 1, -25508, 4},   // 1900 is not a leap year
        {1969, 12, 31, -1, 3},
        {1970, 1, 1, 0, 4},
        {2000, 2, 29, 11016, 2},  // 2000 is
        {2016, 6, 23, 16975, 4},
        {2100, 2, 28, 47540, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(core::DaysFromCivil(c.year, c.month, c.day), c.days);
        const core::CivilDate back = core::CivilFromDays(c.days);
        EXPECT_EQ(back.year, c.year);
        EXPECT_EQ(back.month, c.month);
        EXPECT_EQ(back.day, c.day);
        EXPECT_EQ(core::WeekdayFromDays(c.days), c.weekday);
    }
}

TEST(CivilCalendar, EveryDayFrom1601To2500RoundTripsAndAgreesWithTimegm) {
    const int64_t first = core::DaysFromCivil(1601, 1, 1);
    const int64_t last = core::DaysFromCivil(2500, 12, 31);
    // Starts one day before the range, so that the first day is checked as a successor too.
    core::CivilDate previous = core::CivilFromDays(first - 1);
    for (int64_t days = first; days <= last; ++days) {
        const core::CivilDate date = core::CivilFromDays(days);
        ASSERT_EQ(core::DaysFromCivil(date.year, date.month, date.day), days);
        // Consecutive days either step the day or start a new month.
        const bool nextDay = date.day == previous.day + 1 && date.month == previous.month;
        // The modulo takes December to January: 12 % 12 + 1 is 1, while June gives 7.
        const bool newMonth = date.day == 1 && (date.month == previous.month % 12 + 1);
        ASSERT_TRUE(nextDay || newMonth) << days;
        previous = date;
        // Compares a sample with the C library. 97 is no multiple of 7, so the sampled days move
        // through all the weekdays.
        if (days % 97 == 0) {
            tm fields{};
            // tm counts years from 1900 and months from 0.
            fields.tm_year = static_cast<int>(date.year - 1900);
            fields.tm_mon = static_cast<int>(date.month - 1);
            fields.tm_mday = static_cast<int>(date.day);
            // timegm reads the fields as UTC and also fills in tm_wday, so it must run before the
            // weekday is compared.
            ASSERT_EQ(static_cast<int64_t>(timegm(&fields)), days * 86400) << days;
            ASSERT_EQ(static_cast<unsigned>(fields.tm_wday), core::WeekdayFromDays(days));
        }
    }
}

// A month past 12 moves into later years and month 0 is the December before: month 25 of 2016 lies
// 24 months after January 2016, so it is January 2018. Day 0 is the last day of the preceding
// month, here 29 February.
TEST(CivilCalendar, FieldsOutOfRangeCarryOver) {
    EXPECT_EQ(core::DaysFromCivil(2015, 13, 1), core::DaysFromCivil(2016, 1, 1));
    EXPECT_EQ(core::DaysFromCivil(2016, 0, 1), core::DaysFromCivil(2015, 12, 1));
    EXPECT_EQ(core::DaysFromCivil(2016, 3, 0), core::DaysFromCivil(2016, 2, 29));
    EXPECT_EQ(core::DaysFromCivil(2016, 1, 32), core::DaysFromCivil(2016, 2, 1));
    EXPECT_EQ(core::DaysFromCivil(2016, 25, 1), core::DaysFromCivil(2018, 1, 1));
}

TEST(CivilCalendar, MonthLengthsAndLeapYearsAgreeWithTheDayCount) {
    // Starting at -400 takes in year 0 and negative years, where a division that rounds towards
    // zero would give wrong leap years.
    for (int64_t year = -400; year <= 2500; ++year) {
        for (unsigned month = 1; month <= 12; ++month) {
            // For December this asks for month 13 and relies on the carry into the next year.
            const int64_t length =
                core::DaysFromCivil(year, month + 1, 1) - core::DaysFromCivil(year, month, 1);
            ASSERT_EQ(core::DaysInMonth(year, month), length) << year << "-" << month;
        }
        ASSERT_EQ(core::IsLeapYear(year), core::DaysInMonth(year, 2) == 29) << year;
    }
    // Unlike the day count, the month length does not carry: a month outside 1 to 12 gives 0.
    EXPECT_EQ(core::DaysInMonth(2016, 0), 0u);
    EXPECT_EQ(core::DaysInMonth(2016, 13), 0u);
}

TEST(CivilCalendar, TmFieldsAreCopiedWithoutCheckingOrDeriving) {
    // Only the bases change: 2016 becomes 116 and June becomes 5. That day is a Thursday, yet
    // tm_wday stays 0, because the weekday is not worked out from the date.
    const tm fields = core::TmFromSystemTime(MakeSystemTime(2016, 6, 23, 14, 5, 9, 123));
    EXPECT_EQ(fields.tm_year, 116);
    EXPECT_EQ(fields.tm_mon, 5);
    EXPECT_EQ(fields.tm_mday, 23);
    EXPECT_EQ(fields.tm_hour, 14);
    EXPECT_EQ(fields.tm_min, 5);
    EXPECT_EQ(fields.tm_sec, 9);
    EXPECT_EQ(fields.tm_wday, 0);
    EXPECT_EQ(fields.tm_yday, 0);
    EXPECT_EQ(fields.tm_isdst, 0);

    // The way back adds the bases again, 112 to 2012 and 12 to 13, and passes day 40 or hour 25
    // through. tm has no milliseconds, so that field becomes 0.
    tm wild{};
    wild.tm_year = 112;
    wild.tm_mon = 12;
    wild.tm_mday = 40;
    wild.tm_hour = 25;
    wild.tm_min = 61;
    wild.tm_sec = 60;
    wild.tm_wday = 3;
    ExpectTime(core::SystemTimeFromTm(wild), 2012, 13, 40, 25, 61, 60, 0, 3);
}

TEST(FileTimeConversion, BoundariesRoundTrip) {
    struct Case {
        SYSTEMTIME time;
        uint64_t ticks;
        int weekday;
    };
    // ticks holds the whole 64-bit count of 100 ns units since 1601. A millisecond is 10,000
    // ticks, so 999 ms add 9,990,000 to the whole seconds.
    const Case cases[] = {
        {MakeSystemTime(1601, 1, 1), 0, 1},
        {MakeSystemTime(1970, 1, 1), kUnixEpochTicks, 4},
        {MakeSystemTime(2000, 2, 29, 23, 59, 59, 999), 125963423999990000ull, 2},
        {MakeSystemTime(2016, 6, 23, 6, 5, 9, 123), 131111355091230000ull, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        FILETIME ft{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.time, &ft));
        EXPECT_EQ(ft.ticks, c.ticks);
        SYSTEMTIME back{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        const SYSTEMTIME& t = c.time;
        // The weekday comes from the table, not from the input, because the conversion back
        // derives it from the date.
        ExpectTime(back, t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
                   t.wMilliseconds, c.weekday);
    }
}

TEST(FileTimeConversion, LargestFileTimeAndBeyond) {
    // The largest value that is still positive as a signed 64-bit number; with the top bit set the
    // conversion is refused.
    FILETIME largest{0x7FFFFFFFFFFFFFFFull};
    SYSTEMTIME t{};
    ASSERT_TRUE(FileTimeToSystemTime(&largest, &t));
    ExpectTime(t, 30828, 9, 14, 2, 48, 5, 477, 4);

    FILETIME beyond{0x8000000000000000ull};
    EXPECT_FALSE(FileTimeToSystemTime(&beyond, &t));
    EXPECT_FALSE(FileTimeToSystemTime(nullptr, &t));
    EXPECT_FALSE(FileTimeToSystemTime(&largest, nullptr));
}

TEST(FileTimeConversion, RejectsFieldsOutOfRange) {
    // The year 30828 is refused from its first day, although the opposite conversion reaches
    // September of that year. So the largest file time does not survive a round trip.
    const SYSTEMTIME bad[] = {
        MakeSystemTime(1600, 12, 31),
        MakeSystemTime(30828, 1, 1),
        MakeSystemTime(2016, 0, 1),
        MakeSystemTime(2016, 13, 1),
        MakeSystemTime(2015, 2, 29),
        MakeSystemTime(2016, 4, 31),
        MakeSystemTime(2016, 1, 0),
        MakeSystemTime(2016, 1, 1, 24),
        MakeSystemTime(2016, 1, 1, 0, 60),
        MakeSystemTime(2016, 1, 1, 0, 0, 60),
        MakeSystemTime(2016, 1, 1, 0, 0, 0, 1000),
    };
    for (const SYSTEMTIME& t : bad) {
        SCOPED_TRACE(testing::Message() << t.wYear << "-" << t.wMonth << "-" << t.wDay << " "
                                        << t.wHour << ":" << t.wMinute << ":" << t.wSecond);
        // A value that no conversion wrote: finding 42 again proves that a failure leaves the
        // output alone.
        FILETIME ft{42};
        EXPECT_FALSE(SystemTimeToFileTime(&t, &ft));
        EXPECT_EQ(ft.ticks, 42u);
    }
    // The counterpart to 29 February 2015 in the list above: the day limit depends on the year.
    const SYSTEMTIME leapDay = MakeSystemTime(2016, 2, 29);
    FILETIME ft{};
    EXPECT_TRUE(SystemTimeToFileTime(&leapDay, &ft));
    EXPECT_FALSE(SystemTimeToFileTime(nullptr, &ft));
}

TEST(FileTimeConversion, DosDateAndTime) {
    struct Case {
        SYSTEMTIME time;
        bool ok;
        WORD date, time2;
    };
    // The date packs year - 1980 into 7 bits, then 4 bits of month and 5 of day; the time packs
    // hour, minute and half the seconds. So 2016 is stored as 36, 9 seconds as 4 and 59 as 29.
    // Seven bits end at 127, which makes 2107 the last year.
    const Case cases[] = {
        {MakeSystemTime(1980, 1, 1), true, 0x0021, 0x0000},
        {MakeSystemTime(2016, 6, 23, 14, 5, 9), true, static_cast<WORD>((36 << 9) | (6 << 5) | 23),
         static_cast<WORD>((14 << 11) | (5 << 5) | 4)},
        {MakeSystemTime(2107, 12, 31, 23, 59, 59), true,
         static_cast<WORD>((127 << 9) | (12 << 5) | 31),
         static_cast<WORD>((23 << 11) | (59 << 5) | 29)},
        {MakeSystemTime(1979, 12, 31, 23, 59, 59), false, 0, 0},
        {MakeSystemTime(2108, 1, 1), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time.wYear);
        FILETIME ft{};
        // The years 1979 and 2108 convert here, so the failure expected below belongs to the DOS
        // step.
        ASSERT_TRUE(SystemTimeToFileTime(&c.time, &ft));
        // The filler differs from the expected words, so even the time 0x0000 of the first row
        // must really have been written.
        WORD date = 0xAAAA, time = 0xAAAA;
        EXPECT_EQ(FileTimeToDosDateTime(&ft, &date, &time), c.ok ? TRUE : FALSE);
        if (c.ok) {
            EXPECT_EQ(date, c.date);
            EXPECT_EQ(time, c.time2);
        }
    }
}

TEST(FileTimeConversion, UnixSecondsAndNanoseconds) {
    EXPECT_EQ(core::FileTimeFromUnix(0, 0).ticks, kUnixEpochTicks);
    // One second is 10,000,000 ticks and 999,999,999 ns are 9,999,999 more; the last 99 ns are
    // dropped.
    EXPECT_EQ(core::FileTimeFromUnix(1, 999'999'999).ticks, kUnixEpochTicks + 19'999'999);
    EXPECT_EQ(core::FileTimeFromUnix(-11'644'473'600, 0).ticks, 0u);
    // A second before 1601 stops at 0 instead of wrapping, and the largest input stops at
    // UINT64_MAX.
    EXPECT_EQ(core::FileTimeFromUnix(-11'644'473'601, 0).ticks, 0u);
    EXPECT_EQ(core::FileTimeFromUnix(INT64_MAX, 0).ticks, UINT64_MAX);

    EXPECT_EQ(core::UnixFromFileTime(FILETIME{kUnixEpochTicks + 19'999'999}), 1);
    EXPECT_EQ(core::UnixFromFileTime(FILETIME{0}), -11'644'473'600);
    // Seconds round down, not towards zero: one tick before 1970 belongs to second -1.
    EXPECT_EQ(core::UnixFromFileTime(FILETIME{kUnixEpochTicks - 1}), -1);
    for (int64_t seconds : {int64_t{-11'644'473'600}, int64_t{-1}, int64_t{1'466'661'909},
                            int64_t{32'503'680'000}}) {
        // 500 ns are 5 ticks, which rounding down removes again. For -1 this tells the two
        // roundings apart, as rounding towards zero would give 0.
        EXPECT_EQ(core::UnixFromFileTime(core::FileTimeFromUnix(seconds, 500)), seconds);
    }
}

// The tests run with TZ=CST-8: eight hours east of UTC, no summer time.
TEST(LocalTimeConversion, FixedZone) {
    SYSTEMTIME utc{};
    ASSERT_TRUE(core::LocalToUtc(MakeSystemTime(2016, 6, 23, 14, 5, 9, 123), utc));
    ExpectTime(utc, 2016, 6, 23, 6, 5, 9, 123, 4);

    // 03:00 less eight hours falls on the day before, so day, month, year and weekday all have to
    // change.
    ASSERT_TRUE(core::LocalToUtc(MakeSystemTime(2016, 1, 1, 3, 0, 0), utc));
    ExpectTime(utc, 2015, 12, 31, 19, 0, 0, 0, 4);

    SYSTEMTIME local{};
    ASSERT_TRUE(core::UtcToLocal(MakeSystemTime(2015, 12, 31, 19, 0, 0, 7), local));
    ExpectTime(local, 2016, 1, 1, 3, 0, 0, 7, 5);

    // The second argument is milliseconds, which reach the result unchanged and must stay below
    // 1000.
    ASSERT_TRUE(core::UnixToLocal(0, 5, local));
    ExpectTime(local, 1970, 1, 1, 8, 0, 0, 5, 4);
    // One second before the epoch is a valid time, not mktime's error value.
    ASSERT_TRUE(core::LocalToUtc(MakeSystemTime(1970, 1, 1, 7, 59, 59), utc));
    ExpectTime(utc, 1969, 12, 31, 23, 59, 59, 0, 3);

    // Invalid fields are refused rather than carried over: 30 February does not turn into 1 March.
    EXPECT_FALSE(core::LocalToUtc(MakeSystemTime(2016, 2, 30), utc));
    EXPECT_FALSE(core::UtcToLocal(MakeSystemTime(2016, 1, 1, 25), local));
    EXPECT_FALSE(core::UnixToLocal(0, 1000, local));
}

TEST(LocalTimeConversion, ZoneWithSummerTime) {
    // Checks the zone the process started with before the scoped object replaces it for this test.
    ASSERT_STREQ(getenv("TZ"), "CST-8");
    const testsupport::ScopedTimeZone zone(testsupport::kSummerTimeZone);
    SYSTEMTIME utc{}, local{};
    EXPECT_TRUE(core::LocalToUtc(MakeSystemTime(2016, 7, 1, 12, 0, 0), utc));
    // Noon is 10:00 UTC in July and 11:00 in January, an offset of two hours against one.
    EXPECT_EQ(utc.wHour, 10);
    EXPECT_TRUE(core::LocalToUtc(MakeSystemTime(2016, 1, 1, 12, 0, 0), utc));
    EXPECT_EQ(utc.wHour, 11);
    // These two times are one second apart around the change: 00:59:59 UTC is 01:59:59 local, and
    // 01:00:00 UTC is already 03:00:00, so the local hour 2 is skipped.
    EXPECT_TRUE(core::UtcToLocal(MakeSystemTime(2016, 3, 27, 0, 59, 59), local));
    EXPECT_EQ(local.wHour, 1);
    EXPECT_TRUE(core::UtcToLocal(MakeSystemTime(2016, 3, 27, 1, 0, 0), local));
    EXPECT_EQ(local.wHour, 3);
}

// The test clock is shared by the whole process. TearDown also runs after a failed assertion, so a
// time set in one test does not leak into the next.
class TestClockTest : public testing::Test {
protected:
    void TearDown() override { core::TestClock::Reset(); }
};

TEST_F(TestClockTest, WallTimeIsSetAndAdvanced) {
    // The wall time is set in UTC; the local reading adds the eight hours of the test zone, 06:05
    // to 14:05.
    core::TestClock::SetWallTime(MakeSystemTime(2016, 6, 23, 6, 5, 9, 500));
    SYSTEMTIME t{};
    GetSystemTime(&t);
    ExpectTime(t, 2016, 6, 23, 6, 5, 9, 500, 4);
    GetLocalTime(&t);
    ExpectTime(t, 2016, 6, 23, 14, 5, 9, 500, 4);
    const timespec now = core::WallClockNow();
    EXPECT_EQ(now.tv_sec, 1'466'661'909);
    EXPECT_EQ(now.tv_nsec, 500'000'000);

    // Ten hours and 600 ms take 06:05:09.500 to 16:05:10.100 UTC, which is 00:05:10.100 local on
    // the next day. The step back by 1100 ms ends on the full second 16:05:09.
    core::TestClock::AdvanceWall(10 * 3600 * 1000 + 600);
    GetLocalTime(&t);
    ExpectTime(t, 2016, 6, 24, 0, 5, 10, 100, 5);
    core::TestClock::AdvanceWall(-1100);
    GetSystemTime(&t);
    ExpectTime(t, 2016, 6, 23, 16, 5, 9, 0, 4);
}

TEST_F(TestClockTest, TickWrapsAt32Bits) {
    // 0x100 below the 32-bit limit, so the next advance lands exactly on 0.
    core::TestClock::SetTick(0xFFFFFF00u);
    const DWORD start = GetTickCount();
    EXPECT_EQ(start, 0xFFFFFF00u);
    core::TestClock::AdvanceTick(0x100);
    EXPECT_EQ(GetTickCount(), 0u);
    core::TestClock::AdvanceTick(5);
    EXPECT_EQ(GetTickCount(), 5u);
    // Unsigned subtraction gives the elapsed time across the wrap: 0x100 to reach 0 and 5 more.
    EXPECT_EQ(GetTickCount() - start, 0x105u);
}

TEST_F(TestClockTest, UptimeIsSixtyFourBitsAndFollowsTheTestClock) {
    const uint64_t real = core::UptimeMs();
    EXPECT_GT(real, 0u);
    // Ten below 2^32; the advance by 20 must end ten above it, where a 32-bit counter would have
    // started again.
    core::TestClock::SetUptime(0x1'0000'0000ull - 10);
    EXPECT_EQ(core::UptimeMs(), 0x1'0000'0000ull - 10);
    core::TestClock::AdvanceUptime(20);
    EXPECT_EQ(core::UptimeMs(), 0x1'0000'0000ull + 10);
    core::TestClock::Reset();
    // The earlier real reading is a lower bound, since uptime does not run backwards.
    EXPECT_GE(core::UptimeMs(), real);
}

TEST_F(TestClockTest, AdvancingAnUnsetPartStartsFromTheRealClock) {
    timespec real{};
    clock_gettime(CLOCK_REALTIME, &real);
    // No wall time has been set, so the hour of 3,600,000 ms is added to the current real time.
    core::TestClock::AdvanceWall(3'600'000);
    const timespec advanced = core::WallClockNow();
    // An upper bound only: the two readings are a moment apart.
    EXPECT_GE(advanced.tv_sec, real.tv_sec + 3600);
    // Leaves ten minutes of slack for a slow machine.
    EXPECT_LE(advanced.tv_sec, real.tv_sec + 3600 + 600);
    // Frozen from then on.
    EXPECT_EQ(core::WallClockNow().tv_nsec, advanced.tv_nsec);
}

TEST_F(TestClockTest, ResetReturnsToTheRealClocks) {
    core::TestClock::SetWallTime(MakeSystemTime(1999, 1, 1));
    core::TestClock::SetTick(7);
    core::TestClock::Reset();
    SYSTEMTIME t{};
    GetSystemTime(&t);
    // Depends on the host's own clock being right; the 1999 set above would fail it.
    EXPECT_GE(t.wYear, 2024);
    timespec before{};
    clock_gettime(CLOCK_REALTIME, &before);
    EXPECT_LE(before.tv_sec - core::WallClockNow().tv_sec, 1);
}

TEST_F(TestClockTest, ConcurrentAdvancesAreNotLost) {
    // 0xFFFF0000 leaves 65,536 ticks before the wrap, more than the 40,000 added here.
    core::TestClock::SetTick(0xFFFF0000u);
    core::TestClock::SetWallTime(MakeSystemTime(2016, 1, 1));
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([] {
            for (int n = 0; n < 10'000; ++n) {
                // Four threads add 10,000 single steps each. If reading and writing back were
                // separate steps, two threads could start from the same value and one step would
                // be lost.
                core::TestClock::AdvanceTick(1);
                core::TestClock::AdvanceWall(1);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(GetTickCount(), static_cast<DWORD>(0xFFFF0000u + 40'000u));
    SYSTEMTIME t{};
    GetSystemTime(&t);
    // The wall clock gained the same 40,000 ms, so it stands 40 seconds after midnight.
    ExpectTime(t, 2016, 1, 1, 0, 0, 40, 0, 5);
}
