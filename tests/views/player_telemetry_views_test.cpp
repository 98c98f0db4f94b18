// The program's telemetry views: the curve panel they make and the main
// window's calls reaching its panes, harmless before and after the panel.
#include <gtest/gtest.h>

#include "tests/views/curve_window_test.h"
#include "ui/skin/wnd_event.h"
#include "views/curves/io_curve.h"
#include "views/player_telemetry_views.h"
#include "views/curves/sensor_curve.h"
#include "views/curves/speed_curve.h"
#include "views/curves/template_curve.h"
#include "workspace/window/engine_data.h"

namespace {

// Calls PlayerTelemetryViews through the TelemetryViews interface, as the main window does, and
// reads the results straight from the panes of the curve panel. The interface can be used at any
// time, but data only lands while a panel exists: CreateCurvePanel() makes one, and deleting it
// takes the views back to doing nothing. Samples are placed by second of the day, so each pane
// needs its file time first.
class PlayerTelemetryViewsTest : public CurveWindowTest {};

// What the main window does after a seek or a jump, through the four curves'
// seams.
void TrimCurvesAfter(TelemetryViews& seam, int second) {
    seam.SpeedCurve().TrimAfter(second);
    seam.InputCurve().TrimAfter(second);
    seam.SensorCurve().TrimAfter(second);
    seam.TemplateCurve().TrimAfter(second);
}

ZIDERO_FILE_INFO TelemetryFileAtTen() {
    // The first time stamp stays 0, so a stamp of s million falls on second 36000 + s.
    ZIDERO_FILE_INFO info{};
    info.start = SYSTEMTIME{2024, 5, 1, 6, 10, 0, 0, 0};
    info.durationMs = 60000;
    return info;
}

TEST_F(PlayerTelemetryViewsTest, CallsReachThePanesAndDoNothingWithoutThePanel) {
    PlayerTelemetryViews views;
    TelemetryViews& seam = views;
    ZIDERO_IO_NAME names{};
    names.count = 12;
    // Before the panel: nothing to reach.
    seam.SpeedCurve().ClearData();
    seam.InputCurve().SetIONames(names);
    TrimCurvesAfter(seam, 5);
    EXPECT_EQ(seam.StatusPanel(), nullptr);

    // The page becomes the panel's parent, and views only refers to the panel.
    QWidget page;
    QWidget* made = seam.CreateCurvePanel(&page);
    ASSERT_EQ(made, views.CurvePanel());
    CDlgCurve& panel = *views.CurvePanel();
    EXPECT_EQ(made->parentWidget(), &page);
    EXPECT_EQ(seam.StatusPanel(), &panel.Status());

    const ZIDERO_FILE_INFO file = TelemetryFileAtTen();
    panel.Speed().SetFileTime(file);
    panel.Inputs().SetFileTime(file);
    panel.Sensor().SetFileTime(file);
    panel.Template().SetFileTime(file);
    // Ten samples, on seconds 36000 to 36009.
    for (int s = 0; s < 10; ++s) {
        const uint64_t ts = uint64_t(s) * 1'000'000u;
        panel.Speed().AddSample(ts, 30);
        panel.Inputs().AddSample(ts, s % 2, 0);
        panel.Sensor().AddAxisSamples(ts, 127, 127, 127);
        panel.Template().AddSample(ts, 25);
    }
    // The given second itself is kept, so 36000 to 36005 remain, six samples. Series 0 of the
    // sensor pane is expected to be empty after the same call.
    TrimCurvesAfter(seam, 36005);
    EXPECT_EQ(panel.Speed().Curve().GetPointCount(), 6);
    EXPECT_EQ(panel.Inputs().Lane(0).Samples().size(), 6u);
    EXPECT_TRUE(panel.Sensor().Series(0).empty());
    EXPECT_EQ(panel.Template().Painter(CWndCurveTemplate::kTemperature).GetPointCount(), 6);

    seam.InputCurve().SetIONames(names);
    EXPECT_EQ(panel.Inputs().LaneCount(), 12);
    ZIDERO_EVENT_INFO event{};
    seam.TemplateCurve().SetEvents({event});
    EXPECT_EQ(panel.Template().Events().size(), 1u);
    seam.SpeedCurve().ClearData();
    seam.InputCurve().ClearData();
    seam.SensorCurve().ClearData();
    seam.TemplateCurve().ClearData();
    EXPECT_EQ(panel.Speed().Curve().GetPointCount(), 0);
    EXPECT_TRUE(panel.Inputs().Lane(0).Samples().empty());
    EXPECT_EQ(panel.Template().Painter(CWndCurveTemplate::kTemperature).GetPointCount(), 0);

    // The panel is deleted behind the back of views, as happens when a parent widget goes.
    // CurvePanel() must turn null by itself, or the calls below would use panes that no longer
    // exist.
    delete made;
    EXPECT_EQ(views.CurvePanel(), nullptr);
    seam.SpeedCurve().ClearData();
    seam.InputCurve().ClearData();
    seam.SensorCurve().ClearData();
    seam.TemplateCurve().ClearData();
    seam.TemplateCurve().SetEvents({});
    seam.InputCurve().SetIONames(names);
    TrimCurvesAfter(seam, 1);
    EXPECT_EQ(seam.StatusPanel(), nullptr);
}

// The main window's feeding calls: each reaches its pane, the two halves of
// a frame's time stamp make one unsigned 64-bit value (EngineTimePair), and
// nothing happens before the panel exists.
TEST_F(PlayerTelemetryViewsTest, FramesFeedTheCurvesWithTheirWholeTimeStamps) {
    PlayerTelemetryViews views;
    TelemetryViews& seam = views;
    ZIDERO_SENSOR_INFO sensor{};
    // Sent before the panel exists, so these two samples are lost and not kept for later: the
    // counts at the end are 4 and 1, not 5 and 2.
    seam.SpeedCurve().AddSample(EngineTimePair{0, 0}.Stamp(), 30);
    seam.SensorCurve().AddSample(EngineTimePair{0, 0}.Stamp(), sensor);

    QWidget page;
    seam.CreateCurvePanel(&page);
    CDlgCurve& panel = *views.CurvePanel();
    const ZIDERO_FILE_INFO file = TelemetryFileAtTen();
    seam.SpeedCurve().SetFileTime(file);
    seam.InputCurve().SetFileTime(file);
    seam.TemplateCurve().SetFileTime(file);
    seam.SensorCurve().SetFileTime(file);
    seam.SensorCurve().SetFileLength(60000);
    for (int s = 0; s < 4; ++s) {
        // The low half comes first and the high half second; these stamps fit in the low half.
        seam.SpeedCurve().AddSample(EngineTimePair{s * 1'000'000, 0}.Stamp(), 30);
        seam.InputCurve().AddSample(EngineTimePair{s * 1'000'000, 0}.Stamp(), s % 2, 0);
        seam.TemplateCurve().AddSample(EngineTimePair{s * 1'000'000, 0}.Stamp(), 25);
    }
    // The low half is -1, all 32 bits set, and the high half 1, which makes 0x1FFFFFFFF. Widening
    // the low half with its sign would set the upper bits as well and lose the 1.
    seam.SensorCurve().AddSample(EngineTimePair{-1, 1}.Stamp(), sensor);
    EXPECT_EQ(panel.Speed().Curve().GetPointCount(), 4);
    EXPECT_EQ(panel.Inputs().Lane(0).Samples().size(), 4u);
    EXPECT_EQ(panel.Template().Painter(CWndCurveTemplate::kTemperature).GetPointCount(), 4);
    ASSERT_EQ(panel.Sensor().Series(0).size(), 1u);
    EXPECT_EQ(panel.Sensor().Series(0).back().timestamp, 0x1FFFFFFFFull);
    EXPECT_EQ(panel.Sensor().GetFileLength(), 60000);
}

}  // namespace
