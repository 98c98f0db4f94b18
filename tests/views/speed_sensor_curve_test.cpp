// The speed and sensor windows: file time, samples placed in the day, the
// growing speed axis, the unit, and the sensor rows and series.
#include <gtest/gtest.h>

#include "tests/views/curve_window_test.h"

#include <QImage>
#include <QTest>

#include "tests/support/scoped_time_zone.h"
#include "ui/pickers/wnd_slider_ex.h"
#include "views/curves/sensor_curve.h"
#include "views/curves/speed_curve.h"

namespace {

// Adds nothing to its base; it only gives the tests below a suite name of their own, so any set-up
// they share has to go into CurveWindowTest.
class SpeedSensorCurveTest : public CurveWindowTest {};

// Sample times count microseconds: the tests step them by 1'000'000 for one second. A first time
// far from zero shows that a sample is placed by its distance from the start of the file, not by
// its raw value.
constexpr uint64_t kFirstPts = 5'000'000'000ull;

// The struct is zeroed first, so minutes and seconds are 0 and the file starts on the full hour.
// Hour 10 is second 36000 of the day, the number the tests below count from.
ZIDERO_FILE_INFO FileAt(int year, int month, int day, int hour, uint32_t lengthMs) {
    ZIDERO_FILE_INFO info{};
    info.start.wYear = static_cast<WORD>(year);
    info.start.wMonth = static_cast<WORD>(month);
    info.start.wDay = static_cast<WORD>(day);
    info.start.wHour = static_cast<WORD>(hour);
    info.durationMs = lengthMs;
    info.firstPts = kFirstPts;
    return info;
}

// Compares exact pixel values, so a blended edge pixel does not count. QRect's right() and
// bottom() are the last pixels inside, hence the <= in both loops; the area has to lie within the
// image.
bool HasColour(const QImage& image, const QRect& area, QRgb colour) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == colour) return true;
    return false;
}

constexpr QRgb kSignal = qRgb(5, 87, 255);

// A file of 60 s at 10:00 gets the 5M level, whose 300 s window starts with the file:
// 36000..36300. The ruler, the curve's x axis and the slider have to agree on it.
TEST_F(SpeedSensorCurveTest, FileTimeSetsLevelWindowCursorAndSlider) {
    CWndSpeedCurve speed;
    speed.resize(600, 200);
    speed.show();
    speed.grab();  // drawn once: the ruler maps seconds to x
    speed.SetFileTime(FileAt(2024, 5, 6, 10, 60000));
    speed.UpdateTimeRange();
    EXPECT_EQ(speed.TimeScale().GetLevelLabel(), QStringLiteral("5M"));
    EXPECT_EQ(speed.TimeScale().GetStart(), 36000);
    EXPECT_EQ(speed.TimeScale().GetEnd(), 36300);
    EXPECT_EQ(speed.TimeScale().GetCurrent(), 36000);
    // The slider stands at the end of the window, not at its start or at the cursor.
    EXPECT_EQ(speed.HorzSlider().GetPos(), 36300);
    EXPECT_TRUE(speed.IsLevelLabelShown());
    EXPECT_EQ(speed.Curve().GetXMin(), 36000);
    EXPECT_EQ(speed.Curve().GetXMax(), 36300);
    EXPECT_EQ(speed.FormatCursorText(speed.TimeScale().GetCurrent(), nullptr), QStringLiteral("10:00:00"));

    // Positions round down to a whole second. 1.999999 s after the first time is still second 1,
    // so 36001, and half a second before it belongs to 35999. Truncating towards zero would give
    // 36000 there, and an unsigned difference would wrap.
    EXPECT_EQ(SampleSecond(speed.FileTime(), kFirstPts + 1'999'999), 36001);
    EXPECT_EQ(SampleSecond(speed.FileTime(), kFirstPts - 500'000), 35999);
}

TEST_F(SpeedSensorCurveTest, TheCursorAndItsLabelFollowThePlayPositionAndScrollToIt) {
    CWndSpeedCurve speed;
    speed.resize(600, 200);
    speed.show();
    speed.grab();
    // A file before: the next file's label reads its own start.
    speed.SetFileTime(FileAt(2024, 5, 6, 9, 60000));
    speed.UpdateTimeRange();
    speed.SetFileTime(FileAt(2024, 5, 6, 10, 60000));
    speed.UpdateTimeRange();
    EXPECT_EQ(speed.CursorText(), QStringLiteral("10:00:00"));

    struct Case {
        int second;
        double start;  // of the window shown afterwards (5M, 300 s)
        const char* label;
    };
    // The order matters: all cases run on one window, each starting from where the last one left
    // it. A centred window starts 150 s before the position, so 36400 gives 36250. 36200 is then
    // before the start and gives 36050, and 36020 gives 35870.
    const Case cases[] = {
        {36030, 36000, "10:00:30"},  // inside: the window stays
        {36290, 36000, "10:04:50"},
        {36400, 36250, "10:06:40"},  // past the end: centred on it
        {36200, 36050, "10:03:20"},  // before the start, as reverse play goes
        {36020, 36050 - 180, "10:00:20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        speed.ShowPlayPosition(c.second);
        EXPECT_EQ(speed.TimeScale().GetCurrent(), c.second);
        EXPECT_EQ(speed.TimeScale().GetStart(), c.start);
        EXPECT_EQ(speed.TimeScale().GetEnd(), c.start + 300);
        EXPECT_EQ(speed.HorzSlider().GetPos(), int(c.start) + 300);
        EXPECT_EQ(speed.Curve().GetXMin(), c.start);
        EXPECT_EQ(speed.CursorX(), speed.TimeScale().CurrentToX());
        // Strictly inside the chart: a cursor on the border would mean that the window had not
        // scrolled far enough.
        EXPECT_GT(speed.CursorX(), speed.ChartRect().left);
        EXPECT_LT(speed.CursorX(), speed.ChartRect().right);
        EXPECT_EQ(speed.CursorText(), QString::fromLatin1(c.label));
    }

    // While the user drags the cursor, the hand wins.
    const QPoint inChart(speed.ChartRect().left + 10, speed.ChartRect().top + 40);
    QTest::mousePress(&speed, Qt::LeftButton, {}, inChart);
    // The text under the mouse is read back instead of worked out from the pixel, as only its
    // staying unchanged during the drag matters.
    const QString dragged = speed.CursorText();
    speed.ShowPlayPosition(36100);
    EXPECT_EQ(speed.CursorText(), dragged);
    QTest::mouseRelease(&speed, Qt::LeftButton, {}, inChart);
    // The same position is sent again after the release and now counts. It lies in the window
    // 35870..36170 left by the last case, and 36100 - 36000 = 100 s reads as 10:01:40.
    speed.ShowPlayPosition(36100);
    EXPECT_EQ(speed.CursorText(), QStringLiteral("10:01:40"));
}

TEST_F(SpeedSensorCurveTest, CursorTextCountsCalendarSecondsOnClockChangeDays) {
    testsupport::ScopedTimeZone zone(testsupport::kSummerTimeZone);
    CWndSpeedCurve speed;
    speed.SetFileTime(FileAt(2024, 3, 31, 9, 60000));
    // Second 36000 has to read as ten o'clock whatever the clock did earlier that day. Where it
    // goes forward an hour in the night, adding 36000 elapsed seconds to midnight would give
    // 11:00:00.
    EXPECT_EQ(speed.FormatCursorText(36000, nullptr), QStringLiteral("10:00:00"));
    // A second before the day wraps to the end of the previous one instead of showing a negative
    // time.
    EXPECT_EQ(speed.FormatCursorText(-1, nullptr), QStringLiteral("23:59:59"));
    CWndSensor sensor;  // keeps the ruler's own text
    // The argument 0 below has no effect on this window: the text comes from the ruler's current
    // second, 3723 = 1 h + 2 min + 3 s.
    sensor.TimeScale().SetCurrent(3723);
    EXPECT_EQ(sensor.FormatCursorText(0, nullptr), QStringLiteral("01:02:03"));
}

TEST_F(SpeedSensorCurveTest, SpeedAxisGrowsWithFasterSamplesOnly) {
    struct Case {
        std::vector<int> speeds;
        int max;
        std::vector<QString> labels;
    };
    // The first sample puts the top 150 above itself: 40 gives 190, 60 gives 210. Later samples
    // raise it only when they exceed it, so 200 lifts 190 to 349, and neither the 100 after that
    // nor the 20 after a damaged record changes anything. Labels are fifths of the top, cut to
    // whole numbers: 349 * 2 / 5 = 139.6 shows 139.
    const Case cases[] = {
        {{40}, 190, {"0", "38", "76", "114", "152"}},
        {{40, 200}, 349, {"0", "69", "139", "209", "279"}},
        {{40, 200, 100}, 349, {"0", "69", "139", "209", "279"}},
        {{60}, 210, {"0", "42", "84", "126", "168"}},
        {{0}, 150, {"0", "30", "60", "90", "120"}},
        {{-32768, 20}, 150, {"0", "30", "60", "90", "120"}},  // a damaged record plots at 0
    };
    for (const Case& c : cases) {
        CWndSpeedCurve speed;
        speed.SetFileTime(FileAt(2024, 5, 6, 10, 60000));
        uint64_t ts = kFirstPts;
        // The time is advanced before it is used, so the first sample lies one second into the
        // file, which is why its second is 36001 below.
        for (int s : c.speeds) speed.AddSample(ts += 1'000'000, s);
        EXPECT_EQ(speed.Curve().GetYMax(), c.max) << c.speeds.size();
        for (int row = 0; row < 5; ++row) EXPECT_EQ(speed.Curve().GetYLabel(row), c.labels[row]) << c.max;
        EXPECT_EQ(speed.Curve().Points().front().value, std::max(c.speeds.front(), 0));
        EXPECT_EQ(speed.Curve().Points().front().second, 36001);
    }
}

TEST_F(SpeedSensorCurveTest, ClearedSpeedShowsTheOldLabelsOnAnEmptyGrid) {
    CWndSpeedCurve speed;
    speed.resize(600, 200);
    speed.show();
    speed.SetFileTime(FileAt(2024, 5, 6, 10, 60000));
    speed.UpdateTimeRange();
    // The first sample sets the top to 190. The 26th is exactly 190 and leaves it; the 27th, 196,
    // is the first above it and grows the axis to 345. The last, 214, stays below that.
    for (int i = 0; i < 30; ++i) speed.AddSample(kFirstPts + i * 1'000'000ull, 40 + i * 6);
    const QImage before = speed.grab().toImage();
    EXPECT_TRUE(HasColour(before, QRect(70, 30, 520, 148), kSignal));
    // Clearing removes the curve and puts the top back to 150, while the row labels keep the texts
    // of the grown axis.
    speed.ClearData();
    EXPECT_EQ(speed.Curve().GetYMax(), 150);
    EXPECT_EQ(speed.Curve().GetYLabel(1), QStringLiteral("69"));  // of 0..345, grown at 196
    const QImage after = speed.grab().toImage();
    EXPECT_FALSE(HasColour(after, QRect(70, 30, 520, 148), kSignal));

    // Only unit 1 switches to miles; 2 gives the same text as 0. Going through 1 first shows that
    // the unit also changes back.
    for (const auto& [unit, text] : {std::pair{1, "mph"}, std::pair{0, "km/h"}, std::pair{2, "km/h"}}) {
        speed.SetSpeedUnit(unit);
        EXPECT_EQ(speed.Curve().GetUnit(), QString::fromLatin1(text)) << unit;
    }
    speed.AddSample(kFirstPts + 10'000'000, 50);
    speed.AddSample(kFirstPts + 20'000'000, 50);
    // The two samples lie at 36010 and 36020. The one exactly at the limit stays and only the
    // later one goes. A count of 1 also shows that nothing from before ClearData is left.
    speed.TrimAfter(36010);
    EXPECT_EQ(speed.Curve().GetPointCount(), 1);
}

TEST_F(SpeedSensorCurveTest, SensorSamplesWaitForTheFileLengthAndSitOnTheirRows) {
    CWndSensor sensor;
    sensor.resize(600, 200);
    sensor.show();
    sensor.SetTimeRange(36000, 36060);
    sensor.SetFileTime(FileAt(2024, 5, 6, 10, 60000));
    sensor.UpdateTimeRange();
    ZIDERO_SENSOR_INFO record{};
    record.sensorScale = 1;
    // The field is unsigned, so -2 is stored as its 16-bit pattern and has to be read back as
    // signed. The byte is 127 - 25.4 * axis / scale, here 127 + 50.8, and the series keeps it
    // without the fraction: 177.
    record.sensorX = static_cast<uint16_t>(int16_t(-2));  // byte 177.8
    record.sensorY = 2;                                  // byte 76.2
    record.sensorZ = 0;                                  // byte 127
    for (int i = 0; i < 20; ++i) sensor.AddSample(kFirstPts + i * 1'000'000ull, record);
    EXPECT_EQ(sensor.Series(0).front().value, 177);
    EXPECT_EQ(sensor.Series(1).front().value, 76);
    EXPECT_EQ(sensor.Series(2).front().value, 127);
    // Scale 0 cannot be divided by and gives the middle byte 127, although X still holds -2.
    record.sensorScale = 0;
    sensor.AddSample(kFirstPts + 30'000'000ull, record);
    EXPECT_EQ(sensor.Series(0).back().value, 127);

    const QRgb blue = qRgb(20, 20, 230);
    const QRect plot(70, 30, 520, 148);
    EXPECT_FALSE(HasColour(sensor.grab().toImage(), plot, blue));
    // The samples are already stored, but nothing is drawn until the window knows the length of
    // the file. Then all three series show, each in a colour of its own.
    sensor.SetFileLength(60000);
    const QImage drawn = sensor.grab().toImage();
    EXPECT_TRUE(HasColour(drawn, plot, blue));
    EXPECT_TRUE(HasColour(drawn, plot, qRgb(235, 26, 32)));
    EXPECT_TRUE(HasColour(drawn, plot, qRgb(28, 124, 50)));

    // The middle byte 127 lies 74 pixels down, halfway in the 148 pixel rows. 76 is 51 bytes below
    // it and reaches the bottom line; 177 is only 50 above it and ends 2 pixels short of the top.
    const RECT p = sensor.PlotRect();
    EXPECT_EQ(CWndSensor::SensorToY(p, 127), p.top + 74);
    EXPECT_EQ(CWndSensor::SensorToY(p, 76), p.top + 148);
    EXPECT_EQ(CWndSensor::SensorToY(p, 177), p.top + 2);
    // Six times the scale clamps to a byte drawn outside the rows.
    EXPECT_GT(CWndSensor::SensorToY(p, 0), p.bottom);
    EXPECT_LT(CWndSensor::SensorToY(p, 255), p.top);

    // Unlike the speed window, this one drops everything: the limit is later than all its samples,
    // and still no axis keeps one.
    sensor.TrimAfter(999999);
    for (int axis = 0; axis < 3; ++axis) EXPECT_TRUE(sensor.Series(axis).empty());
    // Puts a sample back on each axis so that ClearData has something to remove. Clearing also
    // resets the file length to 0, the state in which nothing is drawn.
    sensor.AddAxisSamples(kFirstPts, 1, 2, 3);
    sensor.ClearData();
    EXPECT_EQ(sensor.GetFileLength(), 0);
    EXPECT_TRUE(sensor.Series(0).empty());
}

}  // namespace
