// The Windows-range local-time wrappers, the standard-time bias and the
// file-time zone shifts, under the fixed test zone and a summer-time zone.
#include "platform/core/local_time.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/clock.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/test_time.h"

namespace {

using testsupport::kSummerTimeZone;
using testsupport::ScopedTimeZone;
using testsupport::UtcSeconds;

// The last second the wrappers accept. On a clock eight hours ahead it reads 3001-01-01 07:59:59,
// so the accepted cases below reach into the year 3001.
constexpr int64_t kLastSecond = 32'535'215'999;  // 3000-12-31 23:59:59 UTC
constexpr uint64_t kTicksPerSecond = 10'000'000;

// Takes the calendar year and a month from 1, and shifts both to what tm holds: 2012, 7 becomes
// tm_year 112, tm_mon 6. No weekday is -1, so a tm_wday that is still -1 afterwards shows that the
// conversion did not write the fields back.
tm Fields(int y, int mo, int d, int h, int mi, int s, int isdst = 0) {
    tm f{};
    f.tm_year = y - 1900;
    f.tm_mon = mo - 1;
    f.tm_mday = d;
    f.tm_hour = h;
    f.tm_min = mi;
    f.tm_sec = s;
    f.tm_isdst = isdst;
    f.tm_wday = -1;
    return f;
}

// The extra ticks are added to a whole second, so a case can carry a fraction finer than the Unix
// seconds it starts from.
FILETIME FileTimeOf(int64_t unixSeconds, uint64_t extraTicks) {
    return FILETIME{core::FileTimeFromUnix(unixSeconds, 0).ticks + extraTicks};
}

}  // namespace

// TZ=CST-8: local midnight of 1970-01-01 is 16:00 UTC the day before.
TEST(LocalTime, MkTime64KeepsTheWindowsRange) {
    struct Case {
        tm local;
        int64_t seconds;
    };
    // Local 08:00:00 on the first day is second 0. Five seconds after local midnight is still 1969
    // in UTC and is refused, although its local date is 1970. At the far end 07:59:59 is the last
    // accepted time and 08:00:00 the first refused one.
    const Case cases[] = {
        {Fields(1970, 1, 1, 8, 0, 0), 0},
        {Fields(1970, 1, 1, 7, 59, 59), -1},
        {Fields(1970, 1, 1, 0, 0, 5), -1},
        {Fields(1969, 6, 1, 12, 0, 0), -1},
        {Fields(2013, 12, 31, 23, 59, 30), UtcSeconds(2013, 12, 31, 15, 59, 30)},
        {Fields(3001, 1, 1, 7, 59, 59), kLastSecond},
        {Fields(3001, 1, 1, 8, 0, 0), -1},
        {Fields(9999, 1, 1, 0, 0, 0), -1},
    };
    for (const Case& c : cases) {
        // MkTime64 writes into its argument, so each case works on a copy and the trace below
        // still prints the original fields.
        tm fields = c.local;
        SCOPED_TRACE(testing::Message() << c.local.tm_year + 1900 << "-" << c.local.tm_mon + 1
                                        << "-" << c.local.tm_mday << " " << c.local.tm_hour
                                        << ":" << c.local.tm_min << ":" << c.local.tm_sec);
        EXPECT_EQ(core::MkTime64(fields), c.seconds);
        if (c.seconds == -1) {
            // A refused time leaves the caller's fields as they were.
            EXPECT_EQ(fields.tm_wday, -1);
            EXPECT_EQ(fields.tm_isdst, 0);
        } else {
            EXPECT_GE(fields.tm_wday, 0);
        }
    }
}

TEST(LocalTime, MkTime64NormalisesFieldsOutOfRange) {
    // Month 13 is January of the next year; second -1 the second before.
    tm fields = Fields(2012, 13, 1, 0, 0, -1);
    // Month 13 gives 2013-01-01 00:00 and second -1 moves that to 2012-12-31 23:59:59 local, which
    // is 15:59:59 UTC. The fields must come back as that date, a Monday.
    EXPECT_EQ(core::MkTime64(fields), UtcSeconds(2012, 12, 31, 15, 59, 59));
    EXPECT_EQ(fields.tm_year, 112);
    EXPECT_EQ(fields.tm_mon, 11);
    EXPECT_EQ(fields.tm_mday, 31);
    EXPECT_EQ(fields.tm_hour, 23);
    EXPECT_EQ(fields.tm_sec, 59);
    EXPECT_EQ(fields.tm_wday, 1);
}

// A caller that says "no summer time" in July would be an hour off.
TEST(LocalTime, MkTime64LetsTheZoneDecideSummerTime) {
    ScopedTimeZone zone(kSummerTimeZone);
    // All three hints must give the same result. Noon in July is two hours ahead of UTC and gives
    // 10:00, noon in January is one hour ahead and gives 11:00; tm_isdst comes back as the zone
    // has it, not as the caller set it.
    for (int isdst : {0, 1, -1}) {
        tm july = Fields(2012, 7, 1, 12, 0, 0, isdst);
        EXPECT_EQ(core::MkTime64(july), UtcSeconds(2012, 7, 1, 10, 0, 0)) << isdst;
        EXPECT_GT(july.tm_isdst, 0);
        tm january = Fields(2012, 1, 1, 12, 0, 0, isdst);
        EXPECT_EQ(core::MkTime64(january), UtcSeconds(2012, 1, 1, 11, 0, 0)) << isdst;
        EXPECT_EQ(january.tm_isdst, 0);
    }
}

TEST(LocalTime, LocalTime64KeepsTheWindowsRange) {
    tm out{};
    // Second 0 is 08:00 on a Thursday in this zone, hence hour 8 and weekday 4.
    ASSERT_TRUE(core::LocalTime64(0, out));
    EXPECT_EQ(out.tm_year, 70);
    EXPECT_EQ(out.tm_hour, 8);
    EXPECT_EQ(out.tm_wday, 4);

    ASSERT_TRUE(core::LocalTime64(kLastSecond, out));
    EXPECT_EQ(out.tm_year + 1900, 3001);
    EXPECT_EQ(out.tm_mon, 0);
    EXPECT_EQ(out.tm_mday, 1);
    EXPECT_EQ(out.tm_hour, 7);
    EXPECT_EQ(out.tm_sec, 59);

    // One second and one day before the epoch, the first second past the range, and the largest
    // value the type holds. The output must keep its year 2000 in each case.
    for (int64_t refused : {int64_t{-1}, int64_t{-86'400}, kLastSecond + 1, INT64_MAX}) {
        tm untouched = Fields(2000, 1, 1, 0, 0, 0);
        EXPECT_FALSE(core::LocalTime64(refused, untouched)) << refused;
        EXPECT_EQ(untouched.tm_year, 100);
    }
}

TEST(LocalTime, TimeZoneBiasIsTheStandardOffset) {
    struct Case {
        const char* zone;
        int bias;
    };
    // The bias is what must be added to local time to get UTC, in minutes: zones east of Greenwich
    // are negative, and 3:30 west gives 3 * 60 + 30 = 210.
    const Case cases[] = {
        {"CST-8", -480},
        {kSummerTimeZone, -60},  // summer time never counts
        {"UTC0", 0},
        {"EST5EDT,M3.2.0,M11.1.0", 300},
        {"NST3:30NDT,M3.2.0,M11.1.0", 210},
    };
    for (const Case& c : cases) {
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(core::TimeZoneBiasMinutes(), c.bias) << c.zone;
    }
    // The last scoped zone has ended, so the fixed zone is back. A bias remembered from the loop
    // would show here.
    EXPECT_EQ(core::TimeZoneBiasMinutes(), -480);
}

TEST(LocalTime, FileTimeShiftsByTheOffsetAtThatInstant) {
    ScopedTimeZone zone(kSummerTimeZone);
    struct Case {
        int64_t utcSeconds;
        int64_t offsetSeconds;
    };
    // The two March instants are one second apart in UTC but read 01:59:59 and 03:00:00 locally.
    // Neither falls into the skipped hour, so both can be turned back without ambiguity.
    const Case cases[] = {
        {UtcSeconds(2012, 1, 15, 10, 0, 0), 3600},
        {UtcSeconds(2012, 7, 15, 10, 0, 0), 7200},
        // Either side of the March switch at 01:00 UTC.
        {UtcSeconds(2012, 3, 25, 0, 59, 59), 3600},
        {UtcSeconds(2012, 3, 25, 1, 0, 0), 7200},
        {UtcSeconds(1960, 1, 1, 0, 0, 0), 3600},  // no Windows range here
    };
    // Ticks below a millisecond survive both ways.
    constexpr uint64_t kExtraTicks = 4'321'234;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utcSeconds);
        const FILETIME utc = FileTimeOf(c.utcSeconds, kExtraTicks);
        FILETIME local{};
        ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
        // One hour is 3600 * 10,000,000 = 36,000,000,000 ticks. The comparison is exact, so a
        // shift that rounds to seconds or milliseconds fails.
        EXPECT_EQ(local.ticks, utc.ticks + c.offsetSeconds * kTicksPerSecond);
        FILETIME back{};
        ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
        EXPECT_EQ(back.ticks, utc.ticks);
    }
}

TEST(LocalTime, FileTimeShiftRefusesWhatItCannotCarry) {
    FILETIME out{};
    // Tick 0 is the start of 1601. Turning it from local to UTC would subtract the zone's offset
    // and fall below what the unsigned count can hold.
    const FILETIME epoch{0};
    EXPECT_FALSE(FileTimeToLocalFileTime(nullptr, &out));
    EXPECT_FALSE(FileTimeToLocalFileTime(&epoch, nullptr));
    EXPECT_FALSE(LocalFileTimeToFileTime(nullptr, &out));
    // Local 1601-01-01 00:00 is 1600 in UTC east of Greenwich.
    EXPECT_FALSE(LocalFileTimeToFileTime(&epoch, &out));
    // Adding an eastern offset to the largest count would wrap round to a small one, so the call
    // has to fail instead.
    const FILETIME tooLate{UINT64_MAX};
    EXPECT_FALSE(FileTimeToLocalFileTime(&tooLate, &out));
}
