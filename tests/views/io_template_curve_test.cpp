// The input lanes and the template chart: bits to lanes, names from the
// recording and the customisation file, scrolling through sixteen lanes, the
// temperature, the events and the curve ids.
#include <gtest/gtest.h>

#include "tests/views/curve_window_test.h"

#include <QImage>

#include <cstring>

#include "tests/app/app_test_home.h"
#include "ui/pickers/wnd_picker_slider.h"
#include "views/curves/io_curve.h"
#include "views/curves/template_curve.h"

namespace {

// Feeds the input lanes and the template chart with samples, name records and events, then reads
// back their lanes, points and labels, and in the last test the pixels they draw. The charts place
// a sample by its second of the day, found from the file's start time and first time stamp, so
// SetFileTime() comes before AddSample(). The names test has its own fixture because it writes a
// customisation file into the program folder.
class IoTemplateCurveTest : public CurveWindowTest {};

// Not zero, so a chart that forgot to subtract it would put a sample one second too late, at 36004
// instead of 36003 in the first test.
constexpr uint64_t kIoFirstPts = 1'000'000;

ZIDERO_FILE_INFO IoFileAtTen() {
    ZIDERO_FILE_INFO info{};
    // The third field of SYSTEMTIME is the day of the week and the fifth the hour, so the file
    // starts at 10:00:00, second 36000 of the day.
    info.start = SYSTEMTIME{2024, 5, 1, 6, 10, 0, 0, 0};
    info.durationMs = 60000;
    info.firstPts = kIoFirstPts;
    return info;
}

ZIDERO_IO_NAME IoNamesRecord(int count) {
    ZIDERO_IO_NAME record{};
    record.count = static_cast<uint32_t>(count);
    // Fills the sixteen slots whatever the count says, so a record can claim 40 names without the
    // loop writing past the array.
    for (int i = 0; i < 16; ++i) std::snprintf(record.names[i], 20, "In%d", i + 1);
    return record;
}

TEST_F(IoTemplateCurveTest, InputByteTurnsItsLanesOnAndOff) {
    CWndIO io;
    io.SetFileTime(IoFileAtTen());
    // 0x05 has bits 0 and 2 set. Lanes 0 to 7 each get a sample, on or off, while the upper eight
    // get none at all.
    io.AddSample(kIoFirstPts + 3'000'000, 0x05, 0);
    for (int lane = 0; lane < 16; ++lane) {
        const auto& samples = io.Lane(lane).Samples();
        if (lane >= 8) {
            EXPECT_TRUE(samples.empty()) << lane;
            continue;
        }
        ASSERT_EQ(samples.size(), 1u) << lane;
        EXPECT_EQ(samples[0].on, lane == 0 || lane == 2) << lane;
        EXPECT_EQ(samples[0].second, 36003u);
    }
    // The only sample stands at 36003, after the given second, so it goes.
    io.TrimAfter(36002);
    EXPECT_TRUE(io.Lane(0).Samples().empty());
    io.AddSample(kIoFirstPts, 0xFF, 0);
    io.ClearData();
    EXPECT_TRUE(io.Lane(7).Samples().empty());
}

TEST_F(IoTemplateCurveTest, NameRecordSetsLanesSliderAndFirstLane) {
    struct Case {
        int count;
        int laneCount;
        bool slider;
        int sliderMax;
        int scrollTo;
        int firstLane;
    };
    // The slider's maximum is one and a half times the count, as 12 gives 18. The first lane can
    // be at most the lane count less 8: a scroll to 10 with 12 lanes stops at 4. A count of 40
    // shows the slider although the lanes stay at 8.
    const Case cases[] = {
        {0, 8, false, 4, 3, 0},      // nothing changes; the slider keeps 0..4
        {12, 12, true, 18, 10, 4},   // clamped so that 8 lanes stay visible
        {8, 8, false, 12, 3, 0},
        {16, 16, true, 24, 24, 8},
        {40, 8, true, 60, 3, 0},     // too many: the lane count stays
    };
    for (const Case& c : cases) {
        CWndIO io;
        io.resize(600, 200);
        io.show();
        io.SetIONames(IoNamesRecord(c.count));
        EXPECT_EQ(io.LaneCount(), c.laneCount) << c.count;
        EXPECT_EQ(io.IsVertSliderShown(), c.slider) << c.count;
        EXPECT_EQ(io.VertSlider().GetRangeMax(), c.sliderMax) << c.count;
        if (c.count == 12) {
            // Eight visible lanes of twelve are 0.667, inside the tolerance.
            EXPECT_NEAR(io.VertSlider().GetThumbRatio(), 0.67, 0.005);
        }
        io.OnVerticalScroll(c.scrollTo);
        EXPECT_EQ(io.FirstLane(), c.firstLane) << c.count;
        // The last name is checked only for counts the lanes accept; 0 has no last lane, and 40
        // would ask for lane 39.
        if (c.count > 0 && c.count <= 16) {
            EXPECT_EQ(io.Lane(c.count - 1).GetName(), QString("In%1").arg(c.count));
        }
    }
}

class IoNamesTest : public apptest::AppTest {};

TEST_F(IoNamesTest, NamesComeWholeDecodedAndCustomisedNamesWin) {
    ZIDERO_IO_NAME record = IoNamesRecord(3);
    std::memset(record.names[0], 'A', 20);              // no NUL: all twenty letters
    // The fifth byte is the literal's closing NUL, which ends the name after its two characters.
    std::memcpy(record.names[1], "\xD6\xD0\xCE\xC4", 5);  // code page 936
    CWndIO plain;
    plain.SetIONames(record);
    EXPECT_EQ(plain.Lane(0).GetName(), QString(20, QChar('A')));
    EXPECT_EQ(plain.Lane(1).GetName(), QStringLiteral("中文"));

    apptest::WriteFile(ProgramFile("custom.def"), "[custom]\nUseCustomIONames=1\n[Language2]\nIO2=Door\n");
    // Loaded before the next window is created, since a window takes its customised names in its
    // constructor.
    CCustomDef::GetInstance()->Load();
    CWndIO custom;
    EXPECT_EQ(custom.Lane(2).GetName(), QStringLiteral("Door"));  // named at creation
    custom.SetIONames(record);
    EXPECT_EQ(custom.Lane(2).GetName(), QStringLiteral("Door"));
    // The file numbers its names from 0, so IO2 is lane 2 and lane 1 has no entry. It then gets
    // the default name, which counts from 1, and not the recorded "In2".
    EXPECT_EQ(custom.Lane(1).GetName(), QStringLiteral("IO_2"));  // customised, and left empty
}

TEST_F(IoTemplateCurveTest, TemperatureEventsAndCurveIds) {
    CWndCurveTemplate chart;
    chart.SetFileTime(IoFileAtTen());
    // 0xFFF6 read as a signed 16-bit number is -10. The later sample is added first, and the
    // points must still come out in order of time.
    chart.AddSample(kIoFirstPts + 2'000'000, 0xFFF6);
    chart.AddSample(kIoFirstPts + 1'000'000, 25);
    const auto points = chart.Painter(CWndCurveTemplate::kTemperature).Points();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].value, 25);
    EXPECT_EQ(points[1].value, -10);
    EXPECT_EQ(points[1].second, 36002);
    EXPECT_EQ(chart.Painter(1).GetUnit(), QStringLiteral("℃"));
    EXPECT_EQ(chart.Painter(1).GetYLabel(9), QStringLiteral("89"));
    EXPECT_EQ(chart.Painter(0).GetYLabel(7), QStringLiteral("8"));
    EXPECT_EQ(chart.Painter(4).GetYLabel(3), QStringLiteral("3000"));
    EXPECT_EQ(chart.GetCurveId(), 2001);

    ZIDERO_EVENT_INFO event{};
    event.time = SYSTEMTIME{2024, 5, 1, 6, 10, 0, 30, 0};
    chart.SetEvents({event, event});
    EXPECT_EQ(chart.Events().size(), 2u);
    // Setting events also drops the temperature points, even when the new list is empty, as the
    // second call below shows.
    EXPECT_EQ(chart.Painter(1).GetPointCount(), 0);
    chart.AddSample(kIoFirstPts, 30);
    chart.SetEvents({});
    EXPECT_TRUE(chart.Events().empty());
    EXPECT_EQ(chart.Painter(1).GetPointCount(), 0);

    // With s = (h - 22) / 20, in steps below the middle line.
    const int h = 162;  // s = 7
    // Row 1 gives -7, above the middle line, and row 5 gives 35, below it.
    const int expected[] = {0, -1, 2, 3, 4, 5, 0, 1};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(EventMarkerOffset(k, h), expected[k] * 7) << k;
}

TEST_F(IoTemplateCurveTest, ChartsByCurveIdInAGrab) {
    CWndCurveTemplate chart;
    chart.resize(600, 200);
    chart.show();
    chart.SetFileTime(IoFileAtTen());
    chart.UpdateTimeRange();
    // Called by hand, so the grab does not depend on a timer having fired.
    chart.OnTimer(CWndCurveBase::kLevelLabelTimer);
    ZIDERO_EVENT_INFO event{};
    std::vector<ZIDERO_EVENT_INFO> events;
    for (int k = 0; k < 8; ++k) {
        // One event every thirty seconds: k = 3 falls on 10:01:30.
        event.time = SYSTEMTIME{2024, 5, 1, 6, 10, static_cast<WORD>(k / 2), static_cast<WORD>(30 * (k % 2)), 0};
        events.push_back(event);
    }
    chart.SetEvents(events);
    chart.SetCurveId(2001);
    const QImage eventsChart = chart.grab().toImage();
    // Event 0 at 10:00:00 sits with its bottom on the middle line.
    const RECT p = chart.PlotRect();
    EXPECT_EQ(eventsChart.pixel(p.left + 11, (p.top + p.bottom) / 2 - 11), qRgb(0xE0, 0xA0, 0x30));
    // Added only now, because SetEvents() would have cleared them.
    for (int i = 0; i < 20; ++i) chart.AddSample(kIoFirstPts + i * 1'000'000ull, 20 + i);
    chart.SetCurveId(3001);
    const QImage temperature = chart.grab().toImage();
    chart.SetCurveId(1000);
    const QImage group = chart.grab().toImage();
    // A group id draws nothing in the plot: only the background's rows (the
    // cursor's time text stands below the plot, over no drawing).
    const RECT plot = chart.PlotRect();
    const QRect inside(plot.left + 4, plot.top + 4, plot.right - plot.left - 8, plot.bottom - plot.top - 8);
    const QImage groupPlot = group.copy(inside).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(chart.CursorText().isEmpty());
    bool sameAsBackground = true;
    // Each row is compared with its own first pixel, so a background that changes from row to row
    // passes while a curve or marker breaks the row it crosses.
    for (int y = 0; y < groupPlot.height(); ++y) {
        const QRgb first = groupPlot.pixel(0, y);
        for (int x = 0; x < groupPlot.width(); ++x) sameAsBackground &= groupPlot.pixel(x, y) == first;
    }
    EXPECT_TRUE(sameAsBackground);
    EXPECT_NE(eventsChart.copy(inside), temperature.copy(inside));
}

}  // namespace
