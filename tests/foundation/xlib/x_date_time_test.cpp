// The date-time value: construction and its 1899 floor, validity, parsing,
// pattern formatting, calendar arithmetic in and out of summer time,
// differences, the clock and the time zone.
#include "foundation/xlib/x_date_time.h"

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
using testsupport::UtcSeconds;

// Takes plain ints so the tests can write literals, and casts each one to WORD. The cast doesn't
// check anything: -1 becomes 65535, and it is left to the constructor to deal with odd numbers.
// Omitted time fields mean midnight.
xDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return xDateTime(static_cast<WORD>(y), static_cast<WORD>(mo), static_cast<WORD>(d),
                     static_cast<WORD>(h), static_cast<WORD>(mi), static_cast<WORD>(s),
                     static_cast<WORD>(ms));
}

// Every field, the day of week included, as one comparable text.
std::string Fields(const xDateTime& value) {
    // Prints the stored fields without normalising them, so month 13 or hour 25 shows as it is.
    // This is stricter than operator==, which skips the day of week, so tests that care about the
    // weekday compare this text instead of the values.
    return testsupport::SystemTimeText(*value.GetSystemTimePtr());
}

// Holds the test clock at one UTC instant for a scope. The destructor resets it even when a fatal
// assertion leaves the test early, so a later test doesn't inherit the frozen time.
class FixedWallClock {
public:
    explicit FixedWallClock(const SYSTEMTIME& utc) { core::TestClock::SetWallTime(utc); }
    ~FixedWallClock() { core::TestClock::Reset(); }
    // A copy would reset the clock when it died, while the first holder still counted on it.
    FixedWallClock(const FixedWallClock&) = delete;
    FixedWallClock& operator=(const FixedWallClock&) = delete;
};

}  // namespace

// The text forms leave out milliseconds and weekday, so the first check goes through Fields to
// cover those as well.
TEST(xDateTime, DefaultIsTheZeroValueOnASaturday) {
    const xDateTime zero;
    EXPECT_EQ(Fields(zero), "1899-12-30 00:00:00.000 dow 6");
    EXPECT_EQ(zero.ToString(), L"1899-12-30 00:00:00");
    EXPECT_EQ(zero.ToStringA(), "1899-12-30 00:00:00");
    EXPECT_EQ(ZeroDateTime(), zero);
    EXPECT_EQ(zero.GetTag(), 0);
}

TEST(xDateTime, YearsBefore1899FallToTheZeroDateKeepingTheTime) {
    EXPECT_EQ(Fields(At(1800, 5, 6, 7, 8, 9, 10)), "1899-12-30 07:08:09.010 dow 6");
    // 1898-12-31 is the last date below the floor, and the free function applies the same floor as
    // the constructor. The time of day survives to the millisecond.
    EXPECT_EQ(Fields(MakeDateTime(1898, 12, 31, 23, 59, 59, 999)), "1899-12-30 23:59:59.999 dow 6");
    // The SYSTEMTIME constructor keeps the given day of week unless it floors.
    EXPECT_EQ(Fields(xDateTime(MakeSystemTime(2012, 5, 6, 7, 8, 9, 10, 3))),
              "2012-05-06 07:08:09.010 dow 3");
    // Weekday 1 goes in and 6 comes out: once the date is replaced, the given weekday no longer
    // fits and is replaced with it.
    EXPECT_EQ(Fields(xDateTime(MakeSystemTime(1601, 1, 1, 7, 8, 9, 10, 1))),
              "1899-12-30 07:08:09.010 dow 6");
    // SetDate and SetSystemTime apply no floor.
    xDateTime value;
    // SetDate works out the weekday itself: 1 January 1601 was a Monday, hence dow 1. The time
    // fields stay at the midnight of the default value.
    value.SetDate(1601, 1, 1);
    EXPECT_EQ(Fields(value), "1601-01-01 00:00:00.000 dow 1");
    // Each field here is out of range or inconsistent, the weekday 9 included, and must come back
    // unchanged. Code that reads a value filled this way can't assume valid fields.
    value.SetSystemTime(MakeSystemTime(1000, 13, 40, 25, 61, 61, 1001, 9));
    EXPECT_EQ(Fields(value), "1000-13-40 25:61:61.1001 dow 9");
}

// The tag travels with copy construction but belongs to the target in an assignment: 3 stays 3
// although the source carries 7. The last check also shows that equality ignores the tag, since 7
// and 3 compare equal.
TEST(xDateTime, CopyKeepsTheTagAssignmentDoesNot) {
    xDateTime tagged = At(2012, 5, 6);
    tagged.SetTag(7);
    const xDateTime copy(tagged);
    EXPECT_EQ(copy.GetTag(), 7);
    xDateTime target = At(2000, 1, 1);
    target.SetTag(3);
    target = tagged;
    EXPECT_EQ(target.GetTag(), 3);
    EXPECT_EQ(target, tagged);
}

// Walks about 402,000 consecutive days and compares the weekday computed by the constructor with
// one derived separately from a day count. Going day by day covers each month length, leap year
// and century change in the range.
TEST(xDateTime, ZellerAgreesWithTheCivilCalendarFrom1899To3000) {
    const int64_t first = core::DaysFromCivil(1899, 1, 1);
    const int64_t last = core::DaysFromCivil(3000, 12, 31);
    int mismatches = 0;
    for (int64_t day = first; day <= last; ++day) {
        const core::CivilDate date = core::CivilFromDays(day);
        const xDateTime value = At(static_cast<int>(date.year), static_cast<int>(date.month),
                                   static_cast<int>(date.day));
        // The right side of && runs only on a mismatch, so the counter grows only then. The first
        // five are reported in detail and the rest are just counted, which keeps a systematic
        // error from flooding the output.
        if (value.GetDayOfWeek() != core::WeekdayFromDays(day) && ++mismatches <= 5) {
            ADD_FAILURE() << Fields(value) << " should be " << core::WeekdayFromDays(day);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(xDateTime, ValidityAndMonthLengths) {
    struct Case {
        int y, mo, d, h, mi, s, ms;
        bool valid;
    };
    // The rows sit on both sides of each limit: 1899-01-01 and 3000-12-31 23:59:59.999 are the
    // ends of the valid range, 1898-12-31 and 3001-01-01 lie just outside. 1900 is no leap year
    // because it divides by 100 but not by 400, while 2000 is one.
    const Case cases[] = {
        {2000, 2, 29, 0, 0, 0, 0, true},    {2012, 2, 29, 0, 0, 0, 0, true},
        {1900, 2, 29, 0, 0, 0, 0, false},   {2013, 2, 29, 0, 0, 0, 0, false},
        {3001, 1, 1, 0, 0, 0, 0, false},    {1898, 12, 31, 0, 0, 0, 0, false},
        {1899, 1, 1, 0, 0, 0, 0, true},     {3000, 12, 31, 23, 59, 59, 999, true},
        {2012, 0, 1, 0, 0, 0, 0, false},    {2012, 13, 1, 0, 0, 0, 0, false},
        {2012, 4, 31, 0, 0, 0, 0, false},   {2012, 4, 0, 0, 0, 0, 0, false},
        {2012, 4, 30, 24, 0, 0, 0, false},  {2012, 4, 30, 0, 60, 0, 0, false},
        {2012, 4, 30, 0, 0, 60, 0, false},  {2012, 4, 30, 0, 0, 0, 1000, false},
        // Negative numbers arrive as large 16-bit values.
        {2012, -1, 1, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidDateTime(static_cast<WORD>(c.y), static_cast<WORD>(c.mo),
                                  static_cast<WORD>(c.d), static_cast<WORD>(c.h),
                                  static_cast<WORD>(c.mi), static_cast<WORD>(c.s),
                                  static_cast<WORD>(c.ms)),
                  c.valid)
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s << "."
            << c.ms;
    }
    EXPECT_EQ(xDaysInMonth(2000, 2), 29);
    EXPECT_EQ(xDaysInMonth(1900, 2), 28);
    EXPECT_EQ(xDaysInMonth(2013, 12), 31);
    // A month outside 1 to 12 gives length 0 rather than an error, negative months included, so a
    // caller can test for 0.
    EXPECT_EQ(xDaysInMonth(2013, 0), 0);
    EXPECT_EQ(xDaysInMonth(2013, 13), 0);
    EXPECT_EQ(xDaysInMonth(2013, -5), 0);
    EXPECT_TRUE(xIsLeapYear(2400));
    EXPECT_FALSE(xIsLeapYear(2100));
}

TEST(xDateTime, ParseReadsTheThreeFormsAndLeavesARefusedValue) {
    struct Case {
        const wchar_t* text;
        const char* fields;  // nullptr: refused
    };
    // Three forms are tried: slashes with a time, dashes with a time and optional milliseconds,
    // and a date alone. Blanks between the parts may repeat, leading zeros may be missing, and
    // text after the last number read is ignored.
    const Case cases[] = {
        {L"2012/05/06 07:08:09", "2012-05-06 07:08:09.000 dow 0"},
        {L"2012-05-06 07:08:09", "2012-05-06 07:08:09.000 dow 0"},
        {L"2012-05-06 07:08:09 250", "2012-05-06 07:08:09.250 dow 0"},
        {L"2012-05-06", "2012-05-06 00:00:00.000 dow 0"},
        {L"2012/5/6", "2012-05-06 00:00:00.000 dow 0"},
        {L"  2012-5-6   7:8:9   5 trailing", "2012-05-06 07:08:09.005 dow 0"},
        {L"2012-05-06\t07:08:09", "2012-05-06 07:08:09.000 dow 0"},
        // Fewer than six numbers: only the date counts.
        {L"2012-05-06 07:08", "2012-05-06 00:00:00.000 dow 0"},
        {L"2012-05-06T07:08:09", "2012-05-06 00:00:00.000 dow 0"},
        {L"2012-13-01", nullptr},
        {L"2013-02-29", nullptr},
        {L"1898-12-31", nullptr},
        {L"", nullptr},
        {L"2012-05", nullptr},
        {L"noon", nullptr},
        // The first form that reads completely decides, even when it fails.
        {L"2012-05-06 07:08:61", nullptr},
        {L"2012-05-06 07:08:09 1000", nullptr},
        // 65536 + 2012 as a 16-bit value is 2012.
        {L"67548-05-06", "2012-05-06 00:00:00.000 dow 0"},
        {L"2012-05-06\u3000\u4e2d", "2012-05-06 00:00:00.000 dow 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << ::testing::PrintToString(std::wstring(c.text)));
        // Every field starts out different from zero and from the parsed texts, so a refused parse
        // that wrote even part of its result would show. The tag 9 must survive in both outcomes.
        xDateTime value = At(2001, 2, 3, 4, 5, 6, 7);
        value.SetTag(9);
        const bool accepted = value.Parse(c.text);
        EXPECT_EQ(accepted, c.fields != nullptr);
        EXPECT_EQ(Fields(value), c.fields != nullptr ? c.fields : "2001-02-03 04:05:06.007 dow 6");
        EXPECT_EQ(value.GetTag(), 9);
    }
}

// Without a second argument a refused text gives the zero value; with one it gives that argument.
// A readable text wins over the fallback, as the last check shows.
TEST(xDateTime, DateTimeFromStringFallsBack) {
    EXPECT_EQ(Fields(DateTimeFromString(L"2012-05-06 07:08:09")), "2012-05-06 07:08:09.000 dow 0");
    EXPECT_EQ(DateTimeFromString(L"2012-13-01"), ZeroDateTime());
    EXPECT_EQ(DateTimeFromString(L"x", At(2010, 1, 2)), At(2010, 1, 2));
    EXPECT_EQ(DateTimeFromString(L"2012-05-06", At(2010, 1, 2)), At(2012, 5, 6));
}

TEST(xDateTime, FormatDateTimeReplacesTokensInOrder) {
    const SYSTEMTIME t = MakeSystemTime(2012, 5, 6, 7, 8, 9, 5);
    struct Case {
        const wchar_t* pattern;
        const wchar_t* text;
    };
    // "mm" stands for the month or the minutes depending on its place, while "mi" is minutes
    // wherever it stands. Tokens are case sensitive, so "HH:MM YYYY" passes through untouched, and
    // a repeated token is replaced each time: "yyyyyyyy" gives the year twice.
    const Case cases[] = {
        {L"yyyy-mm-dd hh:mm:ss", L"2012-05-06 07:08:09"},
        {L"hh:mm:ss.ms", L"07:08:09.005"},
        {L"mm/dd", L"05/06"},
        {L"yyyy-mm-dd_hh_mi_ss", L"2012-05-06_07_08_09"},
        {L"yyyy-mm-dd hh:mi:ss ms", L"2012-05-06 07:08:09 005"},
        // Only the first "mm" after "hh" is minutes; one before it is the month.
        {L"mm hh:mm mm", L"05 07:08 05"},
        {L"mi:ss", L"08:09"},
        {L"HH:MM YYYY", L"HH:MM YYYY"},
        {L"", L""},
        {L"yyyyyyyy", L"20122012"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDateTime(c.pattern, t), c.text) << ::testing::PrintToString(std::wstring(c.pattern));
    }
    // With no "hh" before it, "mm" is the month here. The xDateTime overload and the narrow
    // variant must follow the same rules as the SYSTEMTIME one.
    EXPECT_EQ(FormatDateTime(L"dd.mm.yyyy", xDateTime(t)), L"06.05.2012");
    EXPECT_EQ(xFormatDateTimeA("yyyy-mm-dd_hh_mi_ss", xDateTime(t)), "2012-05-06_07_08_09");
}

TEST(xDateTime, GmtAndShortTexts) {
    const xDateTime tuesday = At(2012, 6, 5, 7, 8, 9);
    // The stored hour is printed as it stands, with no shift by the zone offset. The day has no
    // leading zero, and the month names are not uniformly three letters: June is written out and
    // September is "Sept".
    EXPECT_EQ(tuesday.ToGmtString(), "Tue, 5 June 2012 07:08:09 GMT");
    EXPECT_EQ(At(2012, 9, 3, 14, 5, 0).ToGmtString(), "Mon, 3 Sept 2012 14:05:00 GMT");
    // Fields stored unchecked never index past the name tables.
    xDateTime odd;
    // Month 13 and weekday 7 each lie one past their last name. Both names come out empty, which
    // leaves the leading comma and the two blanks before the year.
    odd.SetSystemTime(MakeSystemTime(2012, 13, 5, 7, 8, 9, 0, 7));
    EXPECT_EQ(odd.ToGmtString(), ", 5  2012 07:08:09 GMT");

    // 20:00 UTC on New Year's Eve is already 2013 in the CST-8 test zone.
    FixedWallClock clock(MakeSystemTime(2012, 12, 31, 20, 0, 0));
    // The short text shows the time for a date in the current local year and the year for any
    // other. A comparison with the UTC year, still 2012 at this instant, would swap the first two
    // results.
    EXPECT_EQ(At(2013, 9, 3, 14, 5, 0).ToShortString(), "Sept 3 14:05");
    EXPECT_EQ(At(2012, 9, 3, 14, 5, 0).ToShortString(), "Sept 3 2012");
    EXPECT_EQ(At(2013, 7, 31, 0, 0, 0).ToShortString(), "July 31 00:00");
}

TEST(xDateTime, ClockReadsTheTestClock) {
    // The clock is set in UTC, so local time must read eight hours later, 15:08:09, with the
    // milliseconds kept.
    FixedWallClock clock(MakeSystemTime(2012, 6, 5, 7, 8, 9, 250));
    EXPECT_EQ(Fields(NowUtc()), "2012-06-05 07:08:09.250 dow 2");
    EXPECT_EQ(Fields(NowLocal()), "2012-06-05 15:08:09.250 dow 2");
    const SYSTEMTIME local = LocalSystemTime();
    EXPECT_EQ(Fields(xDateTime(local)), "2012-06-05 15:08:09.250 dow 2");
}

TEST(xDateTime, CalendarTimeBothWays) {
    // Second 0 is midnight UTC, which is 08:00 in the test zone. The int64_t cast selects the
    // calendar-time constructor.
    EXPECT_EQ(Fields(xDateTime(int64_t{0})), "1970-01-01 08:00:00.000 dow 4");
    EXPECT_EQ(Fields(xDateTime(UtcSeconds(2013, 12, 31, 15, 59, 30))), "2013-12-31 23:59:30.000 dow 2");
    // Outside the Windows range the value stays the default.
    EXPECT_EQ(xDateTime(int64_t{-1}), ZeroDateTime());
    // This instant is already 08:00 on 1 January 3001 in local time, beyond the last valid year.
    EXPECT_EQ(xDateTime(UtcSeconds(3001, 1, 1, 0, 0, 0)), ZeroDateTime());

    EXPECT_EQ(At(1970, 1, 1, 8, 0, 0).ToTime(), 0);
    // The 999 milliseconds are dropped, not rounded up to the next second.
    EXPECT_EQ(At(2013, 12, 31, 23, 59, 30, 999).ToTime(), UtcSeconds(2013, 12, 31, 15, 59, 30));
    // Local 00:00:05 is 7 hours 59 minutes 55 seconds before the epoch, so the result is the
    // failure value -1 and not the negative count -28795.
    EXPECT_EQ(At(1970, 1, 1, 0, 0, 5).ToTime(), -1);
    EXPECT_EQ(At(2500, 1, 1).ToTime(), UtcSeconds(2499, 12, 31, 16, 0, 0));
}

TEST(xDateTime, SummerTimeIsDecidedByTheZone) {
    // The zone must be in place before the conversions below, because ToTime and the Add functions
    // look up the offset for each date. July 12:30 is two hours ahead of UTC here and January
    // 12:30 only one.
    ScopedTimeZone zone(kSummerTimeZone);
    const xDateTime july = At(2012, 7, 15, 12, 30, 0);
    const xDateTime january = At(2012, 1, 15, 12, 30, 0);
    EXPECT_EQ(july.ToTime(), UtcSeconds(2012, 7, 15, 10, 30, 0));
    EXPECT_EQ(january.ToTime(), UtcSeconds(2012, 1, 15, 11, 30, 0));
    // Adding zero still goes to calendar time and back, so a wrong summer time decision in either
    // direction would move the value by an hour.
    EXPECT_EQ(AddSeconds(july, 0), july);
    EXPECT_EQ(AddSeconds(january, 0), january);
    // Milliseconds become 0.
    EXPECT_EQ(Fields(AddSeconds(At(2012, 7, 15, 12, 30, 0, 500), 0)), "2012-07-15 12:30:00.000 dow 0");
    // An hour after 01:30 on the night the clocks go forward is 03:30.
    EXPECT_EQ(Fields(AddHours(At(2012, 3, 25, 1, 30, 0), 1)), "2012-03-25 03:30:00.000 dow 0");
    // A day in seconds across the switch keeps neither the wall clock...
    EXPECT_EQ(Fields(AddDays(At(2012, 3, 24, 12, 0, 0), 1)), "2012-03-25 13:00:00.000 dow 0");
    // ...while a calendar month does.
    EXPECT_EQ(Fields(AddMonths(At(2012, 2, 25, 12, 0, 0), 1)), "2012-03-25 12:00:00.000 dow 0");
}

TEST(xDateTime, AddingSecondsCountsIn64Bits) {
    // The expected date comes from the separate day-count calendar. 30,000 days are 2,592,000,000
    // seconds, more than a signed 32-bit number holds, so a product formed in 32 bits would land
    // on another date.
    const core::CivilDate later = core::CivilFromDays(core::DaysFromCivil(2000, 1, 1) + 30'000);
    const xDateTime expected = At(static_cast<int>(later.year), static_cast<int>(later.month),
                                  static_cast<int>(later.day), 12, 34, 56);
    EXPECT_EQ(AddDays(At(2000, 1, 1, 12, 34, 56), 30'000), expected);
    EXPECT_EQ(Fields(expected), "2082-02-19 12:34:56.000 dow 4");
    EXPECT_EQ(AddDays(expected, -30'000), At(2000, 1, 1, 12, 34, 56));
    EXPECT_EQ(AddWeeks(At(2000, 1, 1), 5000), At(2095, 10, 29));
    EXPECT_EQ(AddHours(At(2000, 1, 1), 1'000'000), At(2114, 1, 29, 16, 0, 0));
    EXPECT_EQ(AddMinutes(At(2000, 1, 1), 500'000'000), At(2950, 8, 30, 5, 20, 0));
    // INT32_MAX seconds are 24,855 days plus 03:14:07, which gives the time of day expected here.
    EXPECT_EQ(AddSeconds(At(2000, 1, 1), INT32_MAX), At(2068, 1, 19, 3, 14, 7));
    EXPECT_EQ(AddSeconds(At(2013, 12, 31, 23, 59, 30), 45), At(2014, 1, 1, 0, 0, 15));
    EXPECT_EQ(AddSeconds(At(2013, 12, 31, 23, 59, 30), -45), At(2013, 12, 31, 23, 58, 45));
    // Past 3000 the calendar-time constructor refuses and leaves the zero value.
    EXPECT_EQ(AddDays(At(3000, 12, 31, 12, 0, 0), 1), ZeroDateTime());
    // Before 1970 ToTime gives -1, and the sum starts from there.
    EXPECT_EQ(AddSeconds(At(1950, 1, 1), 10), At(1970, 1, 1, 8, 0, 9));
}

TEST(xDateTime, AddMonthsCutsTheDayAndKeepsTheTime) {
    struct Case {
        xDateTime from;
        int32_t months;
        xDateTime to;
    };
    // The day is cut to the length of the target month: 31 January plus 13 months is 28 February
    // 2013, and plus 1 is 29 February 2012. Negative counts must borrow years, as 13 months back
    // from January 2012 reaches December 2010.
    const Case cases[] = {
        {At(2012, 1, 31, 7, 8, 9, 10), 1, At(2012, 2, 29, 7, 8, 9, 10)},
        {At(2012, 1, 31, 7, 8, 9, 10), -1, At(2011, 12, 31, 7, 8, 9, 10)},
        {At(2012, 1, 31, 7, 8, 9, 10), 13, At(2013, 2, 28, 7, 8, 9, 10)},
        {At(2012, 1, 31), -13, At(2010, 12, 31)},
        {At(2012, 1, 31), 0, At(2012, 1, 31)},
        {At(2012, 1, 31), 11, At(2012, 12, 31)},
        {At(2012, 1, 31), 12, At(2013, 1, 31)},
        {At(2012, 12, 15), 1, At(2013, 1, 15)},
        {At(2012, 3, 31), -1, At(2012, 2, 29)},
        {At(2012, 5, 31), -24, At(2010, 5, 31)},
    };
    for (const Case& c : cases) {
        const xDateTime result = AddMonths(c.from, c.months);
        // Compares texts so that the weekday, which has to be worked out again for the new date,
        // is checked along with the milliseconds.
        EXPECT_EQ(Fields(result), Fields(c.to)) << Fields(c.from) << " + " << c.months;
    }
    EXPECT_EQ(AddYears(At(2012, 2, 29), 1), At(2013, 2, 28));
    EXPECT_EQ(AddYears(At(2012, 2, 29), -4), At(2008, 2, 29));
    // A count whose months overflow 32 bits still gives a defined value.
    EXPECT_EQ(AddYears(At(2012, 2, 29), INT32_MAX).GetMonth(), 2);
}

TEST(xDateTime, DifferencesTruncateTowardZero) {
    const xDateTime march = At(2012, 3, 1);
    const xDateTime february = At(2012, 2, 28, 12, 0, 0);
    // Noon on 28 February to midnight on 1 March 2012 is 36 hours because of the leap day. One and
    // a half days become 1, and -1 the other way round, where rounding down would give -2.
    EXPECT_EQ(DaysBetween(march, february), 1);
    EXPECT_EQ(DaysBetween(february, march), -1);
    EXPECT_EQ(SecondsBetween(march, february), 129'600);
    EXPECT_EQ(MinutesBetween(february, march), -2160);
    EXPECT_EQ(SecondsBetween(At(2012, 1, 1, 0, 0, 1, 0), At(2012, 1, 1, 0, 0, 0, 1)), 0);
    EXPECT_EQ(WeeksBetween(At(2012, 1, 15), At(2012, 1, 1)), 2);
    EXPECT_EQ(WeeksBetween(At(2012, 1, 14, 23, 59, 59, 999), At(2012, 1, 1)), 1);
    // Months are measured by elapsed time, not by calendar steps: 366 days give 12, 30 days give
    // 0, and the 60 days from January to March give only 1.
    EXPECT_EQ(MonthsBetween(At(2013, 1, 1), At(2012, 1, 1)), 12);
    EXPECT_EQ(MonthsBetween(At(2012, 1, 31), At(2012, 1, 1)), 0);
    EXPECT_EQ(MonthsBetween(At(2012, 1, 1), At(2012, 3, 1)), -1);
    // An invalid value counts as file time 0.
    xDateTime invalid;
    invalid.SetSystemTime(MakeSystemTime(2012, 13, 1));
    EXPECT_EQ(invalid.ToFileTime(), 0);
    xDateTime early;
    // File time counts from 1 January 1601, so 2 January is exactly one day above the 0 of the
    // invalid value.
    early.SetDate(1601, 1, 2);
    EXPECT_EQ(DaysBetween(early, invalid), 1);
}

TEST(xDateTime, DifferenceIsATimeOfDayOnTheZeroDate) {
    // The span is 26:20:30.400. The whole day is dropped and the remaining 02:20:30.400 is placed
    // on the zero date.
    EXPECT_EQ(Fields(DateTimeDifference(At(2012, 5, 6, 10, 20, 30, 400), At(2012, 5, 5, 8, 0, 0))),
              "1899-12-30 02:20:30.400 dow 6");
    EXPECT_EQ(DateTimeDifference(At(2012, 5, 6), At(2012, 5, 6)), ZeroDateTime());
    // The later second value has no span: the zero value.
    EXPECT_EQ(Fields(DateTimeDifference(At(2012, 5, 5), At(2012, 5, 6, 1, 0, 0))),
              "1899-12-30 00:00:00.000 dow 6");
}

TEST(xDateTime, ComparisonsAndFieldAccess) {
    const xDateTime a = At(2012, 5, 6, 7, 8, 9, 10);
    xDateTime b = a;
    b.GetSystemTimePtr()->wDayOfWeek = 3;  // not compared
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a < b);
    EXPECT_TRUE(a <= b);
    EXPECT_TRUE(a >= b);
    EXPECT_FALSE(a > b);
    const xDateTime later = At(2012, 5, 6, 7, 8, 9, 11);
    EXPECT_TRUE(a < later);
    EXPECT_FALSE(a == later);
    EXPECT_TRUE(later > a);

    EXPECT_EQ(a.GetSecondsOfDay(), 7 * 3600 + 8 * 60 + 9);
    // Packing the parts into one decimal number checks three accessors at once, and a swapped pair
    // would change the digits.
    EXPECT_EQ(YearOf(a) * 10000 + MonthOf(a) * 100 + DayOf(a), 20120506);
    EXPECT_EQ(HourOf(a) * 10000 + MinuteOf(a) * 100 + SecondOf(a), 70809);
    WORD y, mo, d, h, mi, s, ms;
    a.GetDate(y, mo, d);
    a.GetTime(h, mi, s, ms);
    EXPECT_EQ(Fields(At(y, mo, d, h, mi, s, ms)), Fields(a));

    xDateTime value = a;
    // 90,061 is 25 * 3600 + 1 * 60 + 1, so the hour field becomes 25 and the date stays put. The
    // 10 milliseconds are not touched.
    value.SetSecondsOfDay(90'061);  // no wrap at 24 hours
    EXPECT_EQ(Fields(value), "2012-05-06 25:01:01.010 dow 0");
    EXPECT_EQ(Fields(a.StartOfDay()), "2012-05-06 00:00:00.000 dow 0");
    EXPECT_EQ(Fields(a.EndOfDay()), "2012-05-06 23:59:59.999 dow 0");
    value.SetTime(1, 2, 3, 4);
    EXPECT_EQ(Fields(value), "2012-05-06 01:02:03.004 dow 0");

    SYSTEMTIME copy{};
    a.GetSystemTime(copy);
    FILETIME fileTime{};
    ASSERT_TRUE(SystemTimeToFileTime(&copy, &fileTime));
    // The direct conversion must agree with the platform call to the tick, so the two can be mixed
    // in differences.
    EXPECT_EQ(a.ToFileTime(), static_cast<int64_t>(fileTime.ticks));
}

TEST(xDateTime, TimeZoneBiasIsStandardTime) {
    struct Case {
        const char* zone;
        int bias;
        int hours;
    };
    // Bias is UTC minus local time in minutes, so zones east of Greenwich are negative, while the
    // hours have the opposite sign. Half hours are cut toward zero: 210 minutes give -3 and -330
    // give 5.
    const Case cases[] = {
        {"CST-8", -480, 8},
        {kSummerTimeZone, -60, 1},
        {"NST3:30NDT,M3.2.0,M11.1.0", 210, -3},
        {"IST-5:30", -330, 5},
    };
    for (const Case& c : cases) {
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(TimeZoneBias(), c.bias) << c.zone;
        EXPECT_EQ(TimeZoneHours(), c.hours) << c.zone;
    }
}
