// The file panel inside the real main window with the real engine on demo
// recordings: the demo day's alarm types rebuild the type boxes, the
// criteria come back once the thumbnails are done, a search by time and
// type leaves the one slot that matches, a volume mounted and answered No
// is opened into the file list, and a grab shows the panel as the user
// sees it.
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QImage>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

#include "app/operation_code.h"
#include "app/setting.h"
#include "platform/core/clock.h"
#include "platform/gui/device_notices.h"
#include "tests/fixtures/demo_recordings/demo_recordings.h"
#include "tests/support/scoped_message_box_answers.h"
#include "tests/support/test_home.h"
#include "tests/support/test_time.h"
#include "tests/tools/tools_test_support.h"
#include "tests/workspace/workspace_test_support.h"
#include "tools/files/dlg_file_list.h"
#include "tools/files/dlg_file_type.h"
#include "tools/files/dlg_panel_file.h"
#include "tools/files/dlg_preview.h"
#include "tools/files/player_file_panel_views.h"
#include "tools/files/wnd_preview.h"
#include "ui/skin/cx_button.h"
#include "ui/skin/wnd_img.h"
#include "ui/lists/x_list_ctrl.h"
#include "views/player_telemetry_views.h"
#include "views/wnd_calendar.h"
#include "workspace/window/dlg_top.h"
#include "workspace/window/lumbra_dlg.h"
#include "workspace/engine/play_engine.h"
#include "workspace/base/player_messages.h"

namespace {

using workspacetest::PixelAt;
using workspacetest::PumpUntil;

// The second volume: a one-channel demo day of two 10-second slots, written
// once per process.
std::string PanelVolumeDay() {
    static const std::string day = [] {
        const std::string root = testsupport::HomeRoot() + "/file_panel_volume";
        std::string error;
        demo::DemoOptions options;
        options.channels = 1;
        options.slotCount = 2;
        options.slotSeconds = 10;
        EXPECT_TRUE(demo::WriteDemoRecordings(root, options, error)) << error;
        return root + "/2016-03-05/";
    }();
    return day;
}

class PanelMountTable : public MountTableSource {
public:
    explicit PanelMountTable(std::string* text) : text_(text) {}
    std::string Read() override { return *text_; }

private:
    std::string* text_;
};

// Each change of a widget's enabled state, with what `probe` says then.
class EnabledChanges : public QObject {
public:
    EnabledChanges(QWidget& widget, std::function<int()> probe) : widget_(widget), probe_(std::move(probe)) {
        widget.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange) changes.push_back({widget_.isEnabled(), probe_()});
        return false;
    }
    struct Change {
        bool enabled;
        int probe;
    };
    std::vector<Change> changes;

private:
    QWidget& widget_;
    std::function<int()> probe_;
};

class FilePanelMainWindowTest : public toolstest::ToolsTest {
protected:
    static void SetUpTestSuite() { InitPlayEngine(); }
    static void TearDownTestSuite() { UninitPlayEngine(); }

    void SetUp() override {
        ToolsTest::SetUp();
        // 12:00 of 2024-02-10 in the tests' zone (UTC+8).
        core::TestClock::SetWallTime(testsupport::MakeSystemTime(2024, 2, 10, 4, 0, 0));
    }
    void TearDown() override {
        searchChanges_.reset();
        window_.reset();
        core::TestClock::Reset();
        ToolsTest::TearDown();
    }

    // The main window, 1280 x 700, on the demo day with the file page shown
    // and every thumbnail done.
    void OpenDemoDay() {
        CSetting::GetInstance()->SetLastFolder(QString::fromStdString(workspacetest::DefaultDemoDay()));
        window_ = std::make_unique<CLumbraDlg>(filePanel_, telemetry_);
        telemetry_.SetCalendars(filePanel_.RecordDaysCalendar(), filePanel_.SelectionCalendar());
        searchChanges_ = std::make_unique<EnabledChanges>(*Criteria().Control(CDlgFileType::kSearch),
                                                          [this] { return ThumbnailsShown(); });
        window_->show();
        window_->OnInitDialog();
        // The start-up fills the (offscreen) screen; the grab wants this size.
        window_->resize(1280, 700);
        SendAppMessage(*window_, WM_PLAYER_TOPBAR, CDlgTop::kFilePage, 0);
        ASSERT_TRUE(PumpUntil([&] { return List().GetItemCount() == 3 && SearchEnabled(); }));
    }

    CDlgFileType& Criteria() { return filePanel_.Panel()->Criteria(); }
    CXListCtrl& List() { return *filePanel_.FileListPage()->List(); }
    bool SearchEnabled() { return Criteria().Control(CDlgFileType::kSearch)->isEnabled(); }
    QStringList StartTimes() {
        QStringList times;
        for (int row = 0; row < List().GetItemCount(); ++row) times << List().GetItemText(row, 1);
        return times;
    }
    int ThumbnailsShown() {
        CDlgPreview& thumbnails = *filePanel_.Previews();
        int count = 0;
        for (int k = 0; k < kPreviewCellCount; ++k)
            count += thumbnails.Cell(k)->GetFileIndex() >= 0 &&
                     !QImage(thumbnails.Cell(k)->GetImageWindow()->ImagePath()).isNull();
        return count;
    }

    PlayerFilePanelViews filePanel_;
    PlayerTelemetryViews telemetry_;
    std::unique_ptr<CLumbraDlg> window_;
    // The search button's changes, each with the thumbnails shown then.
    std::unique_ptr<EnabledChanges> searchChanges_;
};

TEST_F(FilePanelMainWindowTest, TheDemoDaysTypesRebuildTheBoxesAndASearchLeavesTheMatchingSlot) {
    ASSERT_NO_FATAL_FAILURE(OpenDemoDay());
    // The open took the criteria away; they came back after the thumbnails.
    const std::vector<EnabledChanges::Change>& changes = searchChanges_->changes;
    ASSERT_GE(changes.size(), 2u);
    EXPECT_FALSE(changes.front().enabled);
    EXPECT_TRUE(changes.back().enabled);
    EXPECT_EQ(changes.back().probe, 3);
    std::vector<int> codes;
    for (const AlarmTypeColumn& column : Criteria().Columns()) codes.push_back(column.type);
    EXPECT_EQ(codes, (std::vector<int>{-1, 1001, 1003, 1101}));
    EXPECT_TRUE(Criteria().TypeBox(3)->isVisible());
    EXPECT_FALSE(Criteria().TypeBox(4)->isVisible());
    // The record days reached the criteria page's calendar.
    ASSERT_FALSE(filePanel_.RecordDaysCalendar()->RecordDays().empty());
    EXPECT_EQ(filePanel_.RecordDaysCalendar()->RecordDays().front(), (CalendarDay{2016, 3, 5}));

    for (int id : {CDlgFileType::kStartDate, CDlgFileType::kEndDate})
        static_cast<QDateEdit*>(Criteria().Control(id))->setDate(QDate(2016, 3, 5));
    static_cast<QDateTimeEdit*>(Criteria().Control(CDlgFileType::kStartTime))->setTime(QTime(10, 1, 0));
    static_cast<QDateTimeEdit*>(Criteria().Control(CDlgFileType::kEndTime))->setTime(QTime(10, 1, 59));
    QCheckBox* firstInput = Criteria().TypeBox(1);
    QTest::mouseClick(firstInput, Qt::LeftButton, {}, QPoint(5, firstInput->height() / 2));
    ASSERT_EQ(Criteria().GetCheckedAlarmTypes(), std::vector<int>{1001});
    QTest::mouseClick(Criteria().Control(CDlgFileType::kSearch), Qt::LeftButton);
    EXPECT_FALSE(SearchEnabled());
    ASSERT_TRUE(PumpUntil([&] { return StartTimes() == QStringList{"10:01:00"} && SearchEnabled(); }))
        << StartTimes().join(' ').toStdString();
    EXPECT_EQ(LogRowsOf(kOpOpenRecordings).size(), 1u);
}

TEST_F(FilePanelMainWindowTest, AVolumeMountedAndAnsweredNoIsOpenedIntoTheFileList) {
    ASSERT_NO_FATAL_FAILURE(OpenDemoDay());
    const std::string volume = PanelVolumeDay();
    std::string table = "/dev/sda1 / ext4 rw 0 0\n";
    DeviceNotices notices(window_->Target(), std::make_unique<PanelMountTable>(&table));
    testsupport::ScopedMessageBoxAnswers answers({IDNO});
    table += "/dev/sdz1 " + volume.substr(0, volume.size() - 1) + " vfat rw 0 0\n";
    ASSERT_EQ(notices.OnMountTableChanged(), 1);
    ASSERT_TRUE(PumpUntil([&] { return StartTimes() == QStringList{"10:00:00", "10:00:10"} && SearchEnabled(); }))
        << StartTimes().join(' ').toStdString();
    EXPECT_EQ(answers.Questions(),
              (std::vector<testsupport::ScopedMessageBoxAnswers::Question>{{toolstest::T(64040), MB_YESNOCANCEL}}));
}

TEST_F(FilePanelMainWindowTest, TheGrabShowsTheCriteriaColumnAndTheTopEdgeOpenUnderTheFileTab) {
    ASSERT_NO_FATAL_FAILURE(OpenDemoDay());
    QWidget& panel = *window_->FilePage();
    ASSERT_EQ(panel.size(), QSize(1278, 649));
    EXPECT_EQ(Criteria().geometry(), QRect(0, 0, 350, 649));
    EXPECT_EQ(Criteria().Control(CDlgFileType::kSelectFile)->geometry(), QRect(10, 24, 150, 26));
    EXPECT_EQ(Criteria().Control(CDlgFileType::kSelectFolder)->geometry(), QRect(171, 24, 150, 26));
    EXPECT_EQ(Criteria().Control(CDlgFileType::kSearch)->geometry(), QRect(266, 238, 76, 24));
    EXPECT_EQ(filePanel_.FileListPage()->geometry(), QRect(0, 266, 348, 649 - 266));

    // What the user sees, saved in the test home for a look.
    QCoreApplication::processEvents();
    const QImage image = panel.grab().toImage();
    EXPECT_TRUE(image.save(QString::fromStdString(testsupport::HomeRoot() + "/file_panel.png")));
    const QWidget& fileTab = *window_->TopBar().Button(CDlgTop::kFilePage);
    const int tabLeft = panel.mapFromGlobal(fileTab.mapToGlobal(QPoint(0, 0))).x();
    const int tabRight = tabLeft + fileTab.width();
    for (int x : {0, tabLeft - 1, tabRight, 1277}) EXPECT_EQ(PixelAt(image, x, 1), CDlgPanelFile::kFrame) << x;
    for (int x : {tabLeft, (tabLeft + tabRight) / 2, tabRight - 1})
        EXPECT_NE(PixelAt(image, x, 1), CDlgPanelFile::kFrame) << x;
    EXPECT_EQ(PixelAt(image, 2, 61), CDlgFileType::kBackground);
    EXPECT_EQ(PixelAt(image, 349, 100), CDlgFileType::kEdgeLine);
}

}  // namespace
