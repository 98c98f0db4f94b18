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

namespace {

class PlayerTelemetryViewsTest : public CurveWindowTest {};

ZIDERO_FILE_INFO TelemetryFileAtTen() {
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
    seam.SpeedCurveClearData();
    seam.SetIONames(names);
    seam.TrimTelemetryAfter(5);
    EXPECT_EQ(seam.StatusPanel(), nullptr);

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
    for (int s = 0; s < 10; ++s) {
        const uint64_t ts = uint64_t(s) * 1'000'000u;
        panel.Speed().AddSample(ts, 30);
        panel.Inputs().AddSample(ts, s % 2, 0);
        panel.Sensor().AddAxisSamples(ts, 127, 127, 127);
        panel.Template().AddSample(ts, 25);
    }
    seam.TrimTelemetryAfter(36005);
    EXPECT_EQ(panel.Speed().Curve().GetPointCount(), 6);
    EXPECT_EQ(panel.Inputs().Lane(0).Samples().size(), 6u);
    EXPECT_TRUE(panel.Sensor().Series(0).empty());
    EXPECT_EQ(panel.Template().Painter(CWndCurveTemplate::kTemperature).GetPointCount(), 6);

    seam.SetIONames(names);
    EXPECT_EQ(panel.Inputs().LaneCount(), 12);
    ZIDERO_EVENT_INFO event{};
    seam.SetEvents({event});
    EXPECT_EQ(panel.Template().Events().size(), 1u);
    seam.SpeedCurveClearData();
    seam.IOClearData();
    seam.SensorClearData();
    seam.TemplateClearData();
    EXPECT_EQ(panel.Speed().Curve().GetPointCount(), 0);
    EXPECT_TRUE(panel.Inputs().Lane(0).Samples().empty());
    EXPECT_EQ(panel.Template().Painter(CWndCurveTemplate::kTemperature).GetPointCount(), 0);

    delete made;
    EXPECT_EQ(views.CurvePanel(), nullptr);
    seam.SpeedCurveClearData();
    seam.IOClearData();
    seam.SensorClearData();
    seam.TemplateClearData();
    seam.SetEvents({});
    seam.SetIONames(names);
    seam.TrimTelemetryAfter(1);
    EXPECT_EQ(seam.StatusPanel(), nullptr);
}

// The main window's feeding calls: each reaches its pane, the two halves of
// a frame's time stamp make one unsigned 64-bit value, and nothing happens
// before the panel exists.
TEST_F(PlayerTelemetryViewsTest, FramesFeedTheCurvesWithTheirWholeTimeStamps) {
    PlayerTelemetryViews views;
    TelemetryViews& seam = views;
    ZIDERO_SENSOR_INFO sensor{};
    seam.SpeedCurveAddSample(0, 0, 30);
    seam.SensorAddSample(0, 0, sensor);

    QWidget page;
    seam.CreateCurvePanel(&page);
    CDlgCurve& panel = *views.CurvePanel();
    const ZIDERO_FILE_INFO file = TelemetryFileAtTen();
    seam.SpeedCurveSetFileTime(file);
    seam.IOSetFileTime(file);
    seam.TemplateSetFileTime(file);
    seam.SensorSetFileTime(file);
    seam.SensorSetDuration(60000);
    for (int s = 0; s < 4; ++s) {
        seam.SpeedCurveAddSample(s * 1'000'000, 0, 30);
        seam.IOAddSample(s * 1'000'000, 0, s % 2, 0);
        seam.TemplateAddSample(s * 1'000'000, 0, 25);
    }
    seam.SensorAddSample(-1, 1, sensor);
    EXPECT_EQ(panel.Speed().Curve().GetPointCount(), 4);
    EXPECT_EQ(panel.Inputs().Lane(0).Samples().size(), 4u);
    EXPECT_EQ(panel.Template().Painter(CWndCurveTemplate::kTemperature).GetPointCount(), 4);
    ASSERT_EQ(panel.Sensor().Series(0).size(), 1u);
    EXPECT_EQ(panel.Sensor().Series(0).back().timestamp, 0x1FFFFFFFFull);
    EXPECT_EQ(panel.Sensor().GetFileLength(), 60000);
}

}  // namespace
