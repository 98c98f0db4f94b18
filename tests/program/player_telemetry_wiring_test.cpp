// The program's telemetry views in a real main window: the video page holds
// the curve panel, the main window's status-panel and trim calls reach its
// panes, and an open that fails clears it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>

#include <QCoreApplication>
#include <QDir>

#include <memory>

#include "tests/support/scoped_message_box_answers.h"
#include "tests/support/test_home.h"
#include "tests/support/wait_until.h"
#include "views/curves/io_curve.h"
#include "views/curves/template_curve.h"

#include "app/setting.h"
#include "ui/skin/wnd_event.h"
#include "views/player_telemetry_views.h"
#include "views/curves/sensor_curve.h"
#include "views/curves/speed_curve.h"
#include "workspace/window/dlg_panel_video.h"
#include "workspace/window/lumbra_dlg.h"
#include "workspace/base/workspace_views.h"

namespace {

// The settings are one object for the whole process, so they are released before and after each
// test and none carries over. Load gets a program name alone, as from a command line without
// arguments.
class PlayerTelemetryWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        CSetting::Release();
        CSetting::GetInstance()->Load(QStringList{QStringLiteral("CorvanePlayer")});
    }
    void TearDown() override { CSetting::Release(); }
};

TEST_F(PlayerTelemetryWiringTest, VideoPageHoldsTheCurvePanelAndTheMainWindowReachesItsPanes) {
    FilePanelViews filePanel;
    PlayerTelemetryViews telemetry;
    auto window = std::make_unique<CLumbraDlg>(filePanel, telemetry);
    window->resize(1200, 800);
    CDlgCurve* panel = telemetry.CurvePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(window->VideoPage().CurvePanel(), panel);
    EXPECT_EQ(window->StatusPanel(), &panel->Status());

    ZIDERO_FILE_INFO file{};
    // The fields run year, month, day of the week, day, hour, minute: Saturday 5 March 2016 at
    // 10:00:00, which is second 36000 of the day.
    file.start = SYSTEMTIME{2016, 3, 6, 5, 10, 0, 0, 0};
    file.durationMs = 10000;
    panel->Speed().SetFileTime(file);
    panel->Sensor().SetFileTime(file);
    for (int s = 0; s < 10; ++s) {
        // One sample a second, stamped in microseconds from the file's start, so 0 to 9 s fill the
        // ten-second file.
        panel->Speed().AddSample(uint64_t(s) * 1'000'000u, 30);
        panel->Sensor().AddAxisSamples(uint64_t(s) * 1'000'000u, 127, 127, 127);
    }
    // 36005 is a second of the day, five seconds into the file. The speed curve keeps the samples
    // at 0 to 5 s, the one at the limit included, hence six points.
    window->TrimTelemetryAfter(36005);
    EXPECT_EQ(panel->Speed().Curve().GetPointCount(), 6);
    EXPECT_TRUE(panel->Sensor().Series(0).empty());

    // The views outlive the window. From here on panel dangles, so the checks go through
    // telemetry, whose calls must still work with no panel behind them.
    window.reset();
    EXPECT_EQ(telemetry.CurvePanel(), nullptr);
    telemetry.SpeedCurve().TrimAfter(1);
    telemetry.SpeedCurve().ClearData();
    EXPECT_EQ(telemetry.StatusPanel(), nullptr);
}

// The slot that played leaves nothing in the curves once an open fails:
// each ruler, cursor and label is as a new window shows them.
TEST_F(PlayerTelemetryWiringTest, AFailedOpenClearsTheCurvePanel) {
    FilePanelViews filePanel;
    PlayerTelemetryViews telemetry;
    auto window = std::make_unique<CLumbraDlg>(filePanel, telemetry);
    window->resize(1200, 800);
    CDlgCurve* panel = telemetry.CurvePanel();
    ASSERT_NE(panel, nullptr);
    CWndCurveBase* const curves[] = {&panel->Speed(), &panel->Inputs(), &panel->Sensor(), &panel->Template()};
    // A curve that never had a file serves as the reference for all four panes.
    CWndSpeedCurve fresh;

    ZIDERO_FILE_INFO file{};
    file.start = SYSTEMTIME{2016, 3, 6, 5, 10, 0, 0, 0};
    file.durationMs = 300000;
    for (CurveSeam* seam : std::initializer_list<CurveSeam*>{&panel->Speed(), &panel->Inputs(), &panel->Sensor(),
                                                              &panel->Template()}) {
        // The file's times go in first, then the range, then the position. 36014 is 14 seconds
        // after 10:00:00, well inside the five-minute file.
        seam->SetFileTime(file);
        seam->UpdateTimeRange();
        seam->ShowPlayPosition(36014);
    }
    // Without this check the comparisons at the end could pass on panes that had never moved.
    for (CWndCurveBase* curve : curves) ASSERT_EQ(curve->CursorText(), QStringLiteral("10:00:14"));

    const QString empty = QString::fromStdString(testsupport::HomeRoot()) + "/no_recordings/";
    ASSERT_TRUE(QDir().mkpath(empty));
    // The answer must be in place before the open starts, since the failure is told in a message
    // box that would otherwise wait for a user.
    testsupport::ScopedMessageBoxAnswers answers({IDOK});
    window->StartOpenFolder(empty, 1);
    // The open may finish after StartOpenFolder has returned, so events are pumped until the box
    // has been asked.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        QCoreApplication::processEvents();
        return !answers.Questions().empty();
    }));
    QCoreApplication::processEvents();
    for (CWndCurveBase* curve : curves) {
        EXPECT_EQ(curve->CursorText(), fresh.CursorText());
        EXPECT_EQ(curve->CursorX(), fresh.CursorX());
        EXPECT_EQ(curve->TimeScale().GetStart(), fresh.TimeScale().GetStart());
        EXPECT_EQ(curve->TimeScale().GetEnd(), fresh.TimeScale().GetEnd());
        EXPECT_EQ(curve->TimeScale().GetLevel(), fresh.TimeScale().GetLevel());
        EXPECT_FALSE(curve->IsLevelLabelShown());
    }
}

}  // namespace
