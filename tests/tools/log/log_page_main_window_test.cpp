// The log page inside the real main window with the real engine: a search of
// the demo day lists its recorder logs, and a double click on an alarm row
// plays the slot holding that moment from its offset on the video page.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/setting.h"
#include "tests/fixtures/demo_recordings/demo_recordings.h"
#include "tests/support/test_home.h"
#include "tests/workspace/workspace_test_support.h"
#include "tools/log/dlg_panel_log.h"
#include "tools/files/player_file_panel_views.h"
#include "ui/lists/x_list_ctrl.h"
#include "views/player_telemetry_views.h"
#include "workspace/window/dlg_panel_video.h"
#include "workspace/window/dlg_top.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/window/lumbra_dlg.h"
#include "workspace/base/player_messages.h"

namespace {

using workspacetest::PumpUntil;

// The demo day of one channel, written once per process: its alarm slot
// starts at 10:01:00 and its logs hold alarms at 10:01:01, 10:01:20 and
// 10:01:40 and operations at 10:01:00 and 10:01:30.
std::string LogDemoDay() {
    static const std::string day = [] {
        const std::string root = testsupport::HomeRoot() + "/log_page_demo";
        std::string error;
        demo::DemoOptions options;
        options.channels = 1;
        EXPECT_TRUE(demo::WriteDemoRecordings(root, options, error)) << error;
        return root + "/2016-03-05/";
    }();
    return day;
}

class LogPageMainWindowTest : public workspacetest::PlayerTest {
protected:
    void TearDown() override {
        window_.reset();
        PlayerTest::TearDown();
    }

    PlayerFilePanelViews filePanel_;
    PlayerTelemetryViews telemetry_;
    std::unique_ptr<CLumbraDlg> window_;
};

TEST_F(LogPageMainWindowTest, ADoubleClickOnAnAlarmRowPlaysItsSlotFromThatSecondOnTheVideoPage) {
    const QString day = QString::fromStdString(LogDemoDay());
    CSetting::GetInstance()->SetLastFolder(day);
    window_ = std::make_unique<CLumbraDlg>(filePanel_, telemetry_);
    window_->resize(1200, 800);
    window_->show();
    window_->OnInitDialog();
    ASSERT_TRUE(PumpUntil([&] { return window_->AllFileEntries().size() == 3; }));

    // The top bar's log page button, as the user presses it.
    SendAppMessage(*window_, WM_PLAYER_TOPBAR, CDlgTop::kLogPage, 0);
    ASSERT_EQ(window_->CurrentPage(), 2);
    auto* page = dynamic_cast<CDlgPanelLog*>(window_->LogPage());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisible());
    page->folderChooser = [&](const QString&, QWidget*) { return day; };
    page->OnSearch();

    // Times of the rows by kind: three alarms and two operations.
    auto& list = *static_cast<CXListCtrl*>(page->GetDlgItem(CDlgPanelLog::kRecorderList));
    std::map<QString, std::vector<QString>> timesByKind;
    int alarmRow = -1;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        timesByKind[list.GetItemText(row, 5)].push_back(list.GetItemText(row, 1));
        if (list.GetItemText(row, 1) == "2016-03-05 10:01:20") alarmRow = row;
    }
    const std::vector<QString> alarms{"2016-03-05 10:01:01", "2016-03-05 10:01:20", "2016-03-05 10:01:40"};
    const std::vector<QString> operations{"2016-03-05 10:01:00", "2016-03-05 10:01:30"};
    ASSERT_EQ(timesByKind.size(), 2u);
    ASSERT_NE(alarmRow, -1);
    const QString alarmKind = list.GetItemText(alarmRow, 5);
    EXPECT_EQ(timesByKind[alarmKind], alarms);
    timesByKind.erase(alarmKind);
    EXPECT_EQ(timesByKind.begin()->second, operations);

    // The request is sent: the slot is open and seeked when the click returns.
    list.itemDoubleClicked(alarmRow);
    CDlgVideo& wall = window_->Wall();
    ASSERT_TRUE(wall.IsOpen());
    EXPECT_EQ(wall.GetCurrentIndex(), 1);
    EXPECT_NE(wall.GetCurrentFileName().find(L"-100100P1A"), std::wstring::npos);
    const int positionMs = wall.GetPlayTime();
    EXPECT_GE(positionMs, 20000);
    EXPECT_LT(positionMs, 21000);
    // And it plays on from there on the video page.
    ASSERT_TRUE(PumpUntil([&] { return window_->CurrentPage() == 1 && window_->VideoPage().isVisible(); }));
    ASSERT_TRUE(PumpUntil([&] { return wall.GetPlayTime() > positionMs; }));
    EXPECT_EQ(wall.GetCurrentIndex(), 1);
}

}  // namespace
