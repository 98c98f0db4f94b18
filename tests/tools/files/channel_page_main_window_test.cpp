// The channel page beside the real main window with the real engine: after
// the demo day opens, the thumbnail worker builds four channel lanes and the
// summary with the slots' spans, and a double click at 10:01:30 plays the
// alarm slot from its 30th second.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/record_color_mgr.h"
#include "app/setting.h"
#include "tests/workspace/workspace_test_support.h"
#include "tools/files/dlg_file_channel.h"
#include "tools/files/player_file_panel_views.h"
#include "views/player_telemetry_views.h"
#include "views/wnd_channel_record.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/window/lumbra_dlg.h"

namespace {

using workspacetest::PumpUntil;

// The file-panel side the main window reports the built lanes to.
class ChannelPageViews : public PlayerFilePanelViews, public FilePageSeam {
public:
    FilePageSeam& FilePage() override { return *this; }
    MessageTarget ChannelsTarget() override { return page ? page->ChannelsTarget() : MessageTarget{}; }
    CDlgFileChannel* page = nullptr;
};

class ChannelPageMainWindowTest : public workspacetest::PlayerTest {
protected:
    void TearDown() override {
        page_.reset();
        window_.reset();
        PlayerTest::TearDown();
    }

    ChannelPageViews filePanel_;
    PlayerTelemetryViews telemetry_;
    std::unique_ptr<CLumbraDlg> window_;
    std::unique_ptr<CDlgFileChannel> page_;
};

TEST_F(ChannelPageMainWindowTest, TheDemoDayFillsFourLanesAndADoubleClickPlaysItsSlot) {
    CSetting::GetInstance()->SetLastFolder(QString::fromStdString(workspacetest::DefaultDemoDay()));
    window_ = std::make_unique<CLumbraDlg>(filePanel_, telemetry_);
    CDlgVideo& wall = window_->Wall();
    page_ = std::make_unique<CDlgFileChannel>(wall.Target());
    filePanel_.page = page_.get();
    page_->resize(900, 260);
    page_->show();
    window_->resize(1200, 800);
    window_->show();
    window_->OnInitDialog();

    CWndChannelRecord& lanes = page_->Lanes();
    ASSERT_TRUE(PumpUntil([&] { return lanes.SummaryLane().Cells().size() == 3; }));
    EXPECT_EQ(lanes.LaneCount(), 4);
    const COLORREF normal = CRecordColorMgr::Instance().GetNormalColor();
    const COLORREF alarm = CRecordColorMgr::Instance().GetColor(1001);
    // Each slot from its start for its longest file's whole seconds.
    const std::vector<RecordFileEntry> groups = window_->AllFileEntries();
    ASSERT_EQ(groups.size(), 3u);
    std::vector<ColorCell> spans;
    for (int i = 0; i < 3; ++i) {
        const int start = 36000 + 60 * i;
        spans.push_back({start, start + int(groups[size_t(i)].group.durationMs / 1000), i == 1 ? alarm : normal});
    }
    EXPECT_EQ(lanes.SummaryLane().Cells(), spans);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lanes.Lane(i).Cells(), spans) << i;
    EXPECT_TRUE(lanes.Lane(4).IsEmpty());

    lanes.OnPlotDoubleClick(36090, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return wall.IsOpen() && wall.GetCurrentIndex() == 1; }));
    EXPECT_NE(wall.GetCurrentFileName().find(L"-100100P1A"), std::wstring::npos);
    EXPECT_GE(wall.GetPlayTime(), 30000);
    EXPECT_LT(wall.GetPlayTime(), 31000);
}

}  // namespace
