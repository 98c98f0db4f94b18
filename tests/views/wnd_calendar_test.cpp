// The recording calendar: its dates and layout on a fixed "today", the
// clicks that select and notify, and what a grab shows.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <cstring>
#include <string>
#include <vector>

#include "app/language.h"
#include "platform/core/clock.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/test_time.h"
#include "tests/ui/recording_receiver.h"
#include "views/player_telemetry_views.h"
#include "views/wnd_calendar.h"
#include "workspace/base/player_messages.h"

namespace {

using testsupport::MakeSystemTime;
using uitest::RecordingReceiver;

// Value-initialised, so every field not set here is zero. The path is the same for every day, so
// tests can tell entries apart by date alone.
ZIDERO_DAY_INFO DayInfo(int year, int month, int day) {
    ZIDERO_DAY_INFO info{};
    info.year = year;
    info.month = month;
    info.day = day;
    std::strcpy(info.path, "/rec/day/");
    return info;
}

// Sets only the group's start and count. The calendar needs such an entry when it has to take its
// record days from the file list instead of the day list.
RecordFileEntry FileStartingOn(int year, int month, int day) {
    RecordFileEntry entry{};
    entry.group.start = MakeSystemTime(year, month, day, 10, 0, 0);
    entry.group.count = 1;
    return entry;
}

// The top of a day's cell. Cells are indexed from 0 while days count from 1, and at() throws if
// the shown month has no such day.
int Row(const CWndCalendar& calendar, int day) {
    return calendar.Geometry().days.at(size_t(day - 1)).top;
}

// Qt keeps red in the high colour byte and COLORREF keeps it in the lowest, so the channels are
// repacked before a pixel can be compared with the calendar's COLORREF constants.
COLORREF CalendarPixel(const QImage& image, int x, int y) {
    const QRgb pixel = image.pixel(x, y);
    return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

class CalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 12:00 of 2024-02-10 in the tests' zone (UTC+8).
        core::TestClock::SetWallTime(MakeSystemTime(2024, 2, 10, 4, 0, 0));
        std::string texts = "[STRING]\n";
        const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        // Text 11141 is January and 11152 December. CalendarMonthName(2) gives "Feb" because 11142
        // is written here.
        for (int i = 0; i < 12; ++i) texts += std::to_string(11141 + i) + "=" + names[i] + "\n";
        const std::string path = testsupport::HomeRoot() + "/calendar.lng";
        testsupport::WriteFile(path, texts);
        CLanguage::GetInstance()->SetLanguageFile(QString::fromStdString(path));
    }
    // The fixed time is set through static calls, not held by the fixture, so it has to be undone
    // here or later tests would run on it.
    void TearDown() override { core::TestClock::Reset(); }

    // A shown calendar of 200 x 200 pixels: grid {10, 2, 190, 190}, cells 25
    // wide (it lays out on its first resize, which Qt sends when it shows).
    std::unique_ptr<CWndCalendar> Make(std::function<bool()> busy = {}) {
        auto calendar = std::make_unique<CWndCalendar>(receiver.Target(), std::move(busy));
        calendar->resize(200, 200);
        calendar->show();
        return calendar;
    }

    // Asks by day number for each day of the shown month, so a record day of another month appears
    // here only if the calendar wrongly matches on the number alone.
    std::vector<int> MarkedDays(const CWndCalendar& calendar) {
        std::vector<int> marked;
        for (const CalendarDay& day : calendar.ShownDays())
            if (calendar.HasRecordOnDay(day.day)) marked.push_back(day.day);
        return marked;
    }

    // A fixture member, so it outlives the calendars that the test bodies create with its target.
    RecordingReceiver receiver{WM_PLAYER_CALENDAR};
};

// Each case gets a new calendar and goes through its lists in order, then the dates, the marks,
// the selection and the layout are checked together.
TEST_F(CalendarTest, DatesHeadersRowsAndMarksFollowTheRecordDays) {
    struct Case {
        const char* what;
        // Two lists in one case show what a second call does to the days the first one left.
        std::vector<std::vector<ZIDERO_DAY_INFO>> dayLists;  // one SetRecordDays call each
        std::vector<RecordFileEntry> files;
        std::vector<CalendarDay> recordDays;
        std::vector<CalendarDay> headers;
        std::vector<int> marked;
        // Counted from 0, so day 5 is index 4. It can lie past the end of the month, as index 30
        // does in February.
        int selected;
        CalendarDay selectedDate;
    };
    const CalendarDay today{2024, 2, 10};
    // The first record day lends only its day number to the selection: January 5 selects index 4,
    // read as February 5 in the shown month. Day 31 has no place in February, so the date falls
    // back to today. Repeated days collapse into one, and each record day gets its own header.
    const Case cases[] = {
        {"no record days: the shown month heads", {}, {}, {}, {{2024, 2, 1}}, {}, 9, today},
        {"January's day 5 does not mark February's",
         {{DayInfo(2024, 1, 5), DayInfo(2024, 1, 5), DayInfo(2024, 2, 3)}}, {},
         {{2024, 1, 5}, {2024, 2, 3}}, {{2024, 1, 5}, {2024, 2, 3}}, {3}, 4, {2024, 2, 5}},
        {"the file list when the day list is empty", {{}}, {FileStartingOn(2024, 2, 7), FileStartingOn(2024, 2, 7)},
         {{2024, 2, 7}}, {{2024, 2, 7}}, {7}, 6, {2024, 2, 7}},
        {"both lists empty keep what was there", {{DayInfo(2024, 2, 20)}, {}}, {},
         {{2024, 2, 20}}, {{2024, 2, 20}}, {20}, 19, {2024, 2, 20}},
        {"a first record day past the month selects today", {{DayInfo(2024, 1, 31)}}, {},
         {{2024, 1, 31}}, {{2024, 1, 31}}, {}, 30, today},
        {"month 13 and day 40 mark nothing", {{DayInfo(2024, 13, 3), DayInfo(2024, 2, 40)}}, {},
         {{2024, 13, 3}, {2024, 2, 40}}, {{2024, 13, 3}, {2024, 2, 40}}, {}, 2, {2024, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto calendar = Make();
        for (const auto& days : c.dayLists) calendar->SetRecordDays(days, c.files);
        EXPECT_EQ(calendar->RecordDays(), c.recordDays);
        EXPECT_EQ(MarkedDays(*calendar), c.marked);
        EXPECT_EQ(calendar->SelectedIndex(), c.selected);
        EXPECT_EQ(calendar->GetSelectedDate(), c.selectedDate);

        // Headers stack 22 apart from the grid's top; the first row of days
        // follows 22 below the last header, rows of seven from day 1.
        const CalendarGeometry& geometry = calendar->Geometry();
        // Stops here on a mismatch, because the loop below indexes both lists by the same number.
        ASSERT_EQ(geometry.headers.size(), c.headers.size());
        for (size_t i = 0; i < c.headers.size(); ++i) {
            EXPECT_EQ(geometry.headers[i].day, c.headers[i]);
            const RECT& rect = geometry.headers[i].rect;
            EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.right, rect.bottom}),
                      (std::vector<int>{10, 2 + 22 * int(i), 190, 22 + 22 * int(i)}));
        }
        // 2024 is a leap year, so February has 29 days and day 29 starts a fifth row.
        ASSERT_EQ(calendar->ShownDays().size(), 29u);
        // With two headers the first row is at 2 + 44 = 46, and day 15, two rows down, at 90.
        const int firstRow = 2 + 22 * int(c.headers.size());
        for (int day : {1, 7, 8, 14, 15, 22, 29})
            EXPECT_EQ(Row(*calendar, day), firstRow + 22 * ((day - 1) / 7)) << day;
        // Index 8 is day 9, second row and second column: left 10 + 25 = 35, right 60. Cells are
        // 20 high in rows 22 apart, which leaves a gap of 2.
        const RECT& nine = geometry.days[8];
        EXPECT_EQ((std::vector<int>{nine.left, nine.right, nine.bottom - nine.top}), (std::vector<int>{35, 60, 20}));
        EXPECT_EQ(geometry.days[28].left, 10);
    }
    EXPECT_EQ(CalendarMonthName(2), "Feb");
    // A month outside 1 to 12 gives an empty name, which matters because record days such as month
    // 13 are kept and get headers.
    EXPECT_EQ(CalendarMonthName(13), "");
    EXPECT_EQ(CalendarMonthName(0), "");
}

TEST_F(CalendarTest, OnlyAClickOnAnotherMarkedDayWhileIdleSelectsAndNotifies) {
    bool busy = true;
    // The flag is captured by reference, so changing it later changes what the calendar is told at
    // the next click.
    auto calendar = Make([&busy] { return busy; });
    calendar->SetRecordDays({DayInfo(2024, 2, 3), DayInfo(2024, 2, 20)}, {});
    const auto centre = [&](int day) {
        const RECT& rect = calendar->Geometry().days.at(size_t(day - 1));
        return QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    };
    const RECT header = calendar->Geometry().headers.at(0).rect;

    struct Case {
        const char* what;
        bool busy;
        QPoint point;
        int selected;
        // The total delivered so far, not the number for this click.
        size_t posted;
    };
    // The rows share one calendar and depend on their order: each starts from the selection the
    // previous one left. Day 3 is selected at first as the first record day, so the busy row must
    // leave index 2. A click at x = 195 is past the grid's right edge of 190.
    const Case cases[] = {
        {"busy", true, centre(20), 2, 0},
        {"marked day", false, centre(20), 19, 1},
        {"the same day", false, centre(20), 19, 1},
        {"unmarked day", false, centre(5), 19, 1},
        {"header", false, QPoint(header.left + 5, header.top + 5), 19, 1},
        {"outside the grid", false, QPoint(195, centre(3).y()), 19, 1},
        {"back to the first", false, centre(3), 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        busy = c.busy;
        QTest::mouseClick(calendar.get(), Qt::LeftButton, {}, c.point);
        EXPECT_EQ(calendar->SelectedIndex(), c.selected);
        EXPECT_EQ(receiver.Delivered().size(), c.posted);
    }
    // Both selections send the same message with a zero last value, so the new date has to be read
    // from the calendar.
    for (const auto& seen : receiver.Delivered())
        EXPECT_EQ(seen, (RecordingReceiver::Seen{WM_PLAYER_CALENDAR, kCalendarDay, 0}));
    EXPECT_EQ(calendar->GetSelectedDate(), (CalendarDay{2024, 2, 3}));
}

TEST_F(CalendarTest, AGrabShowsTheBackgroundTheRecordFillAndTheSelectedGradient) {
    auto calendar = Make();
    // February 3 is listed first and is therefore the selected day, although January 21 is
    // earlier. January 21 also checks that the fill goes by month as well as day.
    calendar->SetRecordDays({DayInfo(2024, 2, 3), DayInfo(2024, 1, 21), DayInfo(2024, 2, 20)}, {});
    const QImage image = calendar->grab().toImage();
    const auto cell = [&](int day) { return calendar->Geometry().days.at(size_t(day - 1)); };

    EXPECT_EQ(CalendarPixel(image, 3, 3), CWndCalendar::kBackground);
    EXPECT_EQ(CalendarPixel(image, 195, 195), CWndCalendar::kBackground);
    // Day 20: filled and framed; day 3: the gradient, lighter at the top.
    const RECT marked = cell(20);
    // Three pixels in from the corner is inside the frame, while the next check samples the left
    // edge itself, halfway down the 20-pixel cell.
    EXPECT_EQ(CalendarPixel(image, marked.left + 3, marked.top + 3), CWndCalendar::kRecordFill);
    EXPECT_EQ(CalendarPixel(image, marked.left, marked.top + 10), CWndCalendar::kFrame);
    const RECT selected = cell(3);
    const COLORREF top = CalendarPixel(image, selected.left + 3, selected.top + 1);
    const COLORREF bottom = CalendarPixel(image, selected.left + 3, selected.bottom - 2);
    // The low byte of a COLORREF is red. The samples lie just inside the top and bottom edges, not
    // at the gradient's exact ends, hence the tolerance of 6.
    EXPECT_NEAR(int(top & 0xFF), 0xE1, 6);
    EXPECT_NEAR(int(bottom & 0xFF), 0xBB, 6);
    EXPECT_EQ(CalendarPixel(image, selected.left, selected.top + 10), CWndCalendar::kFrame);
    // Neither an unmarked day nor February's 21st (a January record day) is filled.
    for (int day : {5, 21})
        EXPECT_EQ(CalendarPixel(image, cell(day).left + 3, cell(day).top + 3), CWndCalendar::kBackground) << day;
}

// Record days go to the first calendar handed over and the selected date is read from the second,
// so the two must not be swapped.
TEST_F(CalendarTest, TheMainWindowsCallsReachTheirCalendarsOnceHandedOver) {
    PlayerTelemetryViews views;
    auto records = Make();
    auto selection = Make();
    const std::vector<ZIDERO_DAY_INFO> days{DayInfo(2024, 2, 20)};
    // With no calendars set, this call must be harmless and the selected date must be today.
    views.Calendar().SetRecordDays(days, {});
    EXPECT_TRUE(records->RecordDays().empty());
    EXPECT_EQ(testsupport::SystemTimeText(views.Calendar().GetSelectedDate()),
              testsupport::SystemTimeText(MakeSystemTime(2024, 2, 10)));

    views.SetCalendars(records.get(), selection.get());
    views.Calendar().SetRecordDays(days, {});
    EXPECT_EQ(records->RecordDays(), (std::vector<CalendarDay>{{2024, 2, 20}}));
    EXPECT_TRUE(selection->RecordDays().empty());
    // The two calendars now hold different days, 20 and 4, so the date read back shows which one
    // was asked.
    selection->SetRecordDays({DayInfo(2024, 2, 4)}, {});
    EXPECT_EQ(testsupport::SystemTimeText(views.Calendar().GetSelectedDate()),
              testsupport::SystemTimeText(MakeSystemTime(2024, 2, 4)));

    // The test owns the calendars and may destroy one before the views. The views must then notice
    // that it is gone and answer with today again.
    selection.reset();
    EXPECT_EQ(testsupport::SystemTimeText(views.Calendar().GetSelectedDate()),
              testsupport::SystemTimeText(MakeSystemTime(2024, 2, 10)));
}

}  // namespace
