// The file page inside the real main window with the real engine on the
// demo day: the open lists its slots, shows their thumbnails and draws their
// channel lanes; double clicks on rows (also after a header sort), on a
// thumbnail and on the lanes play their slots, and the row menu's command
// opens the batch dialog over the selected slots.
#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include <memory>
#include <string>

#include "app/operation_code.h"
#include "program/batch_conversion_connection.h"
#include "app/record_color_mgr.h"
#include "app/setting.h"
#include "tests/support/test_home.h"
#include "tests/tools/tools_test_support.h"
#include "tests/workspace/workspace_test_support.h"
#include "tools/files/dlg_file_list.h"
#include "tools/convert/dlg_multi_convert.h"
#include "tools/files/dlg_preview.h"
#include "tools/files/dlg_panel_file.h"
#include "tools/files/player_file_panel_views.h"
#include "tools/files/wnd_preview.h"
#include "ui/skin/draw_color_cell.h"
#include "ui/lists/sort_header_ctrl.h"
#include "ui/lists/super_list.h"
#include "ui/skin/wnd_img.h"
#include "ui/lists/x_list_ctrl.h"
#include "views/player_telemetry_views.h"
#include "views/wnd_channel_record.h"
#include "workspace/window/dlg_top.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/window/lumbra_dlg.h"
#include "workspace/engine/play_engine.h"
#include "workspace/base/player_messages.h"

namespace {

using workspacetest::PumpUntil;

class FilePageMainWindowTest : public toolstest::ToolsTest {
protected:
    static void SetUpTestSuite() { InitPlayEngine(); }
    static void TearDownTestSuite() { UninitPlayEngine(); }

    void TearDown() override {
        window_.reset();
        ToolsTest::TearDown();
    }

    // The main window on the demo day, every slot listed on the file page.
    void OpenDemoDay() {
        CSetting::GetInstance()->SetLastFolder(QString::fromStdString(workspacetest::DefaultDemoDay()));
        window_ = std::make_unique<CLumbraDlg>(filePanel_, telemetry_);
        ConnectFileListConversion(filePanel_.Tools(), *window_);
        window_->resize(1280, 800);
        window_->show();
        window_->OnInitDialog();
        ASSERT_TRUE(PumpUntil([&] { return List().GetItemCount() == 3; }));
        SendAppMessage(*window_, WM_PLAYER_TOPBAR, CDlgTop::kFilePage, 0);
        ASSERT_TRUE(window_->FilePage()->isVisible());
    }

    CXListCtrl& List() { return *filePanel_.FileListPage()->List(); }

    // Double-clicks `row` as the user does and waits for its slot to play on
    // the video page; the slot's index, or -1 when nothing plays.
    int PlayRow(int row) {
        const size_t rowsBefore = LogRowsOf(kOpPlayTimeSlot).size();
        const QRect cell = List().visualRect(List().model()->index(row, 1));
        QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, cell.center());
        CDlgVideo& wall = window_->Wall();
        if (!PumpUntil([&] {
                return window_->CurrentPage() == 1 && wall.IsOpen() &&
                       LogRowsOf(kOpPlayTimeSlot).size() == rowsBefore + 1;
            }))
            return -1;
        return wall.GetCurrentIndex();
    }

    // The file of the latest played slot (operation-log row 14) is the one
    // of the slot starting at `hhmmss`.
    bool LastPlayedSlotIs(const wchar_t* hhmmss) {
        const std::wstring description = LogRowsOf(kOpPlayTimeSlot).back().description;
        return description.find(std::wstring(L"/H20160305-") + hhmmss + L"P1") != std::wstring::npos;
    }

    void ShowFilePage() {
        SendAppMessage(*window_, WM_PLAYER_TOPBAR, CDlgTop::kFilePage, 0);
        ASSERT_TRUE(window_->FilePage()->isVisible());
    }

    PlayerFilePanelViews filePanel_;
    PlayerTelemetryViews telemetry_;
    std::unique_ptr<CLumbraDlg> window_;
};

TEST_F(FilePageMainWindowTest, DoubleClickedRowsPlayTheirOwnSlotsAlsoAfterADescendingSort) {
    ASSERT_NO_FATAL_FAILURE(OpenDemoDay());
    auto* page = dynamic_cast<CDlgPanelFile*>(window_->FilePage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(filePanel_.FileListPage()->geometry().bottom(), page->height() - 1);
    EXPECT_EQ(List().GetItemText(0, 1), "10:00:00");
    EXPECT_EQ(List().GetItemText(2, 1), "10:02:00");
    EXPECT_EQ(List().GetItemText(1, 4), T(10160) + " " + T(20118) + ":4");

    EXPECT_EQ(PlayRow(2), 2);
    EXPECT_TRUE(LastPlayedSlotIs(L"100200"));

    ASSERT_NO_FATAL_FAILURE(ShowFilePage());
    CSortHeaderCtrl& header = *List().GetHeaderCtrl();
    const QPoint startHeading(header.sectionViewportPosition(1) + 10, header.height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, startHeading);
    if (List().GetSortAscending()) QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, startHeading);
    ASSERT_EQ(List().GetItemText(0, 1), "10:02:00");
    EXPECT_EQ(PlayRow(2), 0);
    EXPECT_TRUE(LastPlayedSlotIs(L"100000"));
    ASSERT_NO_FATAL_FAILURE(ShowFilePage());
    EXPECT_EQ(PlayRow(0), 2);
    EXPECT_TRUE(LastPlayedSlotIs(L"100200"));
}

TEST_F(FilePageMainWindowTest, TheFilePageShowsThumbnailsAndLanesOfTheSlotsAndBothPlayThem) {
    ASSERT_NO_FATAL_FAILURE(OpenDemoDay());
    CDlgPreview& thumbnails = *filePanel_.Previews();
    const auto pictured = [&] {
        int count = 0;
        for (int k = 0; k < 3; ++k) {
            const QString path = thumbnails.Cell(k)->GetImageWindow()->ImagePath();
            // The slot's first picture, in the per-user Temp folder.
            count += thumbnails.Cell(k)->GetFileIndex() == k && path.contains("/Temp/") && !QImage(path).isNull();
        }
        return count;
    };
    ASSERT_TRUE(PumpUntil([&] { return pictured() == 3; })) << [&] {
        std::string cells;
        for (int k = 0; k < 3; ++k)
            cells += std::to_string(thumbnails.Cell(k)->GetFileIndex()) + " " +
                     thumbnails.Cell(k)->GetImageWindow()->ImagePath().toStdString() + "; ";
        return cells + "page " + std::to_string(thumbnails.CurrentPage());
    }();
    for (int k = 3; k < kPreviewCellCount; ++k) EXPECT_EQ(thumbnails.Cell(k)->GetFileIndex(), -1) << k;

    CWndChannelRecord& lanes = filePanel_.Channels()->Lanes();
    ASSERT_TRUE(PumpUntil([&] { return lanes.SummaryLane().Cells().size() == 3; }));
    EXPECT_EQ(lanes.LaneCount(), 4);
    const COLORREF alarm = CRecordColorMgr::Instance().GetColor(1001);
    const COLORREF normal = CRecordColorMgr::Instance().GetNormalColor();
    for (int lane = 0; lane < 4; ++lane) {
        const std::vector<ColorCell> cells = lanes.Lane(lane).Cells();
        ASSERT_EQ(cells.size(), 3u) << lane;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(cells[size_t(i)].start, 36000 + 60 * i) << lane;
            EXPECT_EQ(cells[size_t(i)].colour, i == 1 ? alarm : normal) << lane;
        }
    }
    EXPECT_TRUE(lanes.Lane(4).IsEmpty());

    // What the user sees, saved in the test home for a look: the list at the
    // left, the lanes over the thumbnails at the right.
    QCoreApplication::processEvents();
    const QImage filePage = window_->FilePage()->grab().toImage();
    EXPECT_TRUE(filePage.save(QString::fromStdString(testsupport::HomeRoot() + "/file_page.png")));

    const size_t rowsBefore = LogRowsOf(kOpPlayTimeSlot).size();
    QTest::mouseDClick(thumbnails.Cell(1)->GetImageWindow(), Qt::LeftButton);
    CDlgVideo& wall = window_->Wall();
    ASSERT_TRUE(PumpUntil([&] {
        return window_->CurrentPage() == 1 && wall.IsOpen() && LogRowsOf(kOpPlayTimeSlot).size() == rowsBefore + 1;
    }));
    EXPECT_EQ(wall.GetCurrentIndex(), 1);
    EXPECT_TRUE(LastPlayedSlotIs(L"100100"));

    // 10:01:30 on the lanes: the alarm slot from its 30th second.
    ASSERT_NO_FATAL_FAILURE(ShowFilePage());
    wall.StopPlay();
    lanes.OnPlotDoubleClick(36090, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return wall.IsOpen() && wall.GetCurrentIndex() == 1; }));
    EXPECT_GE(wall.GetPlayTime(), 30000);
    EXPECT_LT(wall.GetPlayTime(), 31000);
}

TEST_F(FilePageMainWindowTest, ConvertAndCombineOpenTheBatchDialogOverTheSelectedSlotsInTheirModes) {
    ASSERT_NO_FATAL_FAILURE(OpenDemoDay());
    List().selectionModel()->select(List().model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    for (const int command : {CDlgFileList::kConvertSelected, CDlgFileList::kCombineSelected}) {
        toolstest::BatchDialogSeen seen;
        toolstest::CaptureNextBatchDialog(seen);
        filePanel_.FileListPage()->OnCommand(command);
        ASSERT_TRUE(seen.opened) << command;
        EXPECT_TRUE(seen.modal);
        EXPECT_EQ(seen.firstColumn, QStringList(4, "Group3")) << command;
        EXPECT_EQ(seen.combineMode, command == CDlgFileList::kCombineSelected);
        EXPECT_EQ(seen.mainWindow, window_.get());
    }
}

}  // namespace
