// Every text the program's windows draw fits its place in the program's font
// and no two are drawn over each other: the main window on a demo slot with
// each of its pages (the log page with the operation log's results, the
// curve panel page by page), and every dialog and tool window the program
// opens (the map add-on with the settings' values), each rendered through the
// text recorder and checked as a whole, in every shipped language the
// program's font draws, on the screen the issue was seen on and on a small
// one. No control of a skinned pop-up covers its title strip's caption.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSize>
#include <QTimer>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "app/language.h"
#include "app/setting.h"
#include "dialogs/dlg_io_config.h"
#include "dialogs/dlg_login.h"
#include "dialogs/dlg_modify_pwd.h"
#include "dialogs/dlg_record_config.h"
#include "dialogs/dlg_relation.h"
#include "dialogs/dlg_settings.h"
#include "dialogs/dlg_user_info.h"
#include "dialogs/dlg_user_mgr.h"
#include "dialogs/dlg_video_param.h"
#include "dialogs/map_add_param.h"
#include "outside/marrowin/include/marrowin.h"
#include "platform/core/folders.h"
#include "platform/gui/app_message.h"
#include "program/batch_conversion_connection.h"
#include "program/conversion_dialog_connection.h"
#include "program/settings_window_wiring.h"
#include "tests/fixtures/demo_recordings/demo_recordings.h"
#include "tests/support/test_home.h"
#include "tests/views/window/drawn_text_recorder.h"
#include "tests/workspace/workspace_test_support.h"
#include "tools/convert/dlg_convert.h"
#include "dialogs/dlg_file_relation.h"
#include "tools/report/dlg_get_picture.h"
#include "tools/convert/dlg_multi_convert.h"
#include "tools/report/dlg_print_notes.h"
#include "tools/files/dlg_search_file.h"
#include "tools/files/player_file_panel_views.h"
#include "tools/log/dlg_panel_log.h"
#include "tools/report/run_report_page.h"
#include "ui/popups/about_dlg.h"
#include "ui/pickers/color_palette.h"
#include "ui/pickers/color_picker.h"
#include "ui/popups/dlg_msg_tip.h"
#include "ui/lists/x_list_ctrl.h"
#include "views/curves/curve_panel.h"
#include "views/player_telemetry_views.h"
#include "workspace/wall/dlg_capture.h"
#include "workspace/wall/dlg_ctrl_bar.h"
#include "workspace/open/dlg_loading.h"
#include "workspace/engine/dlg_password.h"
#include "workspace/window/dlg_top.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/window/lumbra_dlg.h"
#include "workspace/base/player_messages.h"
#include "workspace/wall/video_hover_wnd.h"

namespace {

using workspacetest::PumpUntil;

QString TextFitDemoFolder() {
    static const std::string folder = [] {
        const std::string root = testsupport::HomeRoot() + "/text_fit_demo";
        std::string error;
        demo::DemoOptions options;
        options.slotSeconds = 10;
        EXPECT_TRUE(demo::WriteDemoRecordings(root, options, error)) << error;
        return root + "/2016-03-05/";
    }();
    return QString::fromStdString(folder);
}

// The faults of one window, one per line led by `lead`, for the failure
// message.
std::string FaultsOf(QWidget& window, const std::string& lead = {}) {
    QCoreApplication::processEvents();
    std::vector<QString> faults = textfit::TextFaults(textfit::RecordDrawnTexts(window));
    for (QString& fault : textfit::HeadingFaults(window)) faults.push_back(std::move(fault));
    for (QString& fault : textfit::TitleStripFaults(window)) faults.push_back(std::move(fault));
    std::string lines;
    for (const QString& fault : faults) lines += lead + fault.toStdString() + "\n";
    return lines;
}

std::set<QWidget*> ShownWindows() {
    std::set<QWidget*> shown;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) shown.insert(window);
    return shown;
}

// Runs `open` and checks every window it brings up, modal ones while their
// loop runs, and again after `nextView` turned it to its next view; each is
// closed after. The faults, each line led by the window's class, and how
// many windows came up.
std::pair<std::string, int> FaultsOfWindowsOpenedBy(const std::function<void()>& open,
                                                    const std::function<void(QWidget&)>& nextView = {}) {
    const std::set<QWidget*> before = ShownWindows();
    std::string faults;
    int windows = 0;
    bool done = false;
    QTimer poll;
    poll.setInterval(300);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        std::vector<QWidget*> opened;
        for (QWidget* window : ShownWindows())
            if (!before.count(window)) opened.push_back(window);
        if (opened.empty()) return;
        poll.stop();
        for (QWidget* window : opened) {
            ++windows;
            const std::string lead = std::string(window->metaObject()->className()) + ": ";
            faults += FaultsOf(*window, lead);
            if (nextView) {
                nextView(*window);
                faults += FaultsOf(*window, lead);
            }
        }
        for (QWidget* window : opened) window->close();
        done = true;
    });
    poll.start();
    open();
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return {faults, windows};
}

// The shipped language files whose texts the program's font (DejaVu Sans)
// draws; the Thai and Chinese ones need fonts of their own.
const char* const kFontLanguages[] = {"english", "Portugal", "Turkish"};

// The screen the issue was seen on, and a small one; the main window fills it.
const QSize kScreens[] = {{1600, 1000}, {1024, 700}};

class WindowTextsFitTest : public workspacetest::PlayerTest,
                           public ::testing::WithParamInterface<std::tuple<const char*, QSize>> {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        CLanguage::GetInstance()->SetLanguageFile(QString::fromStdString(core::ProgramFolder()) + "Language/" +
                                                  std::get<0>(GetParam()));
        MapInitialize();
        ASSERT_FALSE(TextFitDemoFolder().isEmpty());
    }
    void TearDown() override {
        window_.reset();
        MapUnInitialize();
        PlayerTest::TearDown();
    }
    CLumbraDlg& StartPlaying() {
        CSetting::GetInstance()->SetLastFolder(TextFitDemoFolder());
        // Wired as the program wires it.
        window_ = std::make_unique<CLumbraDlg>(filePanel_, telemetry_);
        telemetry_.SetCalendars(filePanel_.RecordDaysCalendar(), filePanel_.SelectionCalendar());
        ConnectSettingsWindow(*window_);
        ConnectConversionDialog(*window_);
        ConnectBatchConversionDialog(*window_);
        ConnectFileListConversion(filePanel_.Tools(), *window_);
        ConnectReportPage(window_->VideoPage().Wall().Tools(), window_.get());
        window_->show();
        window_->OnInitDialog();
        window_->setGeometry(QRect(QPoint(0, 0), std::get<1>(GetParam())));
        EXPECT_TRUE(PumpUntil([&] { return window_->AllFileEntries().size() == 3; }));
        window_->PlayFileByIndex(0);
        EXPECT_TRUE(PumpUntil([&] { return window_->Wall().IsOpen(); }));
        // A few seconds of play: time texts, curves and the map tip are filled.
        QElapsedTimer played;
        played.start();
        while (played.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return *window_;
    }

    PlayerFilePanelViews filePanel_;
    PlayerTelemetryViews telemetry_;
    std::unique_ptr<CLumbraDlg> window_;
};

TEST_P(WindowTextsFitTest, TheMainWindowsPagesOnADemoSlot) {
    CLumbraDlg& window = StartPlaying();
    for (int page : {CDlgTop::kVideoPage, CDlgTop::kFilePage, CDlgTop::kLogPage}) {
        SCOPED_TRACE(page);
        SendAppMessage(window, WM_PLAYER_TOPBAR, page, 0);
        EXPECT_EQ(FaultsOf(window), "");
    }
    // The operation log's results: the play's own rows, their paths whole.
    {
        SCOPED_TRACE("operation log");
        auto& logPage = dynamic_cast<CDlgPanelLog&>(*window.LogPage());
        logPage.ShowMode(true);
        logPage.QueryOperationLog();
        EXPECT_GT(static_cast<CXListCtrl*>(logPage.GetDlgItem(CDlgPanelLog::kOperationList))->GetItemCount(), 0);
        EXPECT_EQ(FaultsOf(window), "");
    }
    // The video page's curve panel, page by page (speed, sensor, inputs,
    // status, template).
    SendAppMessage(window, WM_PLAYER_TOPBAR, CDlgTop::kVideoPage, 0);
    for (int curvePage = 0; curvePage < CDlgCurve::kPageCount; ++curvePage) {
        SCOPED_TRACE(curvePage);
        telemetry_.CurvePanel()->ShowPage(curvePage);
        EXPECT_EQ(FaultsOf(window), "");
    }
}

// The windows the wall's commands and the top bar open, as the user opens
// them on a playing slot.
TEST_P(WindowTextsFitTest, TheWindowsTheCommandsOpen) {
    CLumbraDlg& window = StartPlaying();
    CDlgVideo& wall = window.Wall();
    struct Command {
        const char* name;
        std::function<void()> open;
        std::function<void(QWidget&)> nextView;
    };
    // The settings window's second tab, the users' own.
    const auto userTab = [](QWidget& opened) {
        if (auto* settings = dynamic_cast<CDlgSettings*>(&opened)) settings->OnTabUser();
    };
    const Command commands[] = {
        {"report", [&] { wall.OnCtrlBarCommand(CDlgCtrlBar::kReport); }, {}},
        {"single conversion", [&] { wall.OnCtrlBarCommand(CDlgCtrlBar::kConvert); }, {}},
        {"batch conversion", [&] { wall.OnCtrlBarCommand(CDlgCtrlBar::kConvertMany); }, {}},
        {"picture adjustment", [&] { wall.OnCtrlBarCommand(CDlgCtrlBar::kVideoAdjust); }, {}},
        {"settings", [&] { window.TopBar().Button(CDlgTop::kSettings)->click(); }, userTab},
        {"about", [&] { window.TopBar().Button(CDlgTop::kAbout)->click(); }, {}},
        {"users", [&] { SendAppMessage(window.TopBar(), WM_COMMAND, CDlgTop::kUserManagerCommand, 0); }, {}},
        {"password change", [&] { SendAppMessage(window.TopBar(), WM_COMMAND, CDlgTop::kChangePasswordCommand, 0); }, {}},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        const auto [faults, windows] = FaultsOfWindowsOpenedBy(command.open, command.nextView);
        EXPECT_GE(windows, 1);
        EXPECT_EQ(faults, "");
    }
}

// The program's dialogs and tool windows on their own, as they open.
TEST_P(WindowTextsFitTest, EveryDialogAndToolWindow) {
    CLumbraDlg& owner = StartPlaying();
    // Popups are created (their controls made and initialised) before show.
    const auto popup = [](auto* dialog) {
        dialog->Create();
        return std::unique_ptr<QWidget>(dialog);
    };
    const auto plain = [](auto* dialog) {
        dialog->OnInitDialog();
        return std::unique_ptr<QWidget>(dialog);
    };
    int mapLoadMode = 0;
    QString mapAddress = QStringLiteral("127.0.0.1");
    int mapPort = 80;
    QString mapKey = QStringLiteral("key");
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<QWidget>()>>> windows = {
        {"about", [&] { return popup(new CAboutDlg(&owner)); }},
        {"message box", [&] {
             auto* box = new CDlgMsgTip(MB_OK, &owner);
             box->SetTexts(QStringLiteral("The file cannot be opened."), QString());
             return popup(box);
         }},
        {"login", [&] { return std::unique_ptr<QWidget>(new CDlgLogin(&owner)); }},
        {"password change", [&] { return plain(new CDlgModifyPwd(&owner)); }},
        {"user", [&] { return popup(new CDlgUserInfo(&owner)); }},
        {"users", [&] { return plain(new CDlgUserMgr(&owner)); }},
        {"association prompt", [&] { return popup(new CDlgRelation(&owner)); }},
        {"I/O names", [&] { return popup(new CDlgIOConfig(&owner)); }},
        {"record colours", [&] { return popup(new CDlgRecordConfig(&owner)); }},
        {"picture adjustment", [&] { return std::unique_ptr<QWidget>(new CDlgVideoParam(&owner)); }},
        {"find file", [&] { return popup(new CDlgSearchFile(&owner)); }},
        {"associations", [&] { return popup(new CDlgFileRelation(&owner)); }},
        {"map add-on", [&] {
             // With the values the settings page hands it.
             auto* dialog = new CMApAddParam(&owner);
             dialog->SetTargets(&mapLoadMode, &mapAddress, &mapPort, &mapKey);
             return popup(dialog);
         }},
        {"capture", [&] { return std::unique_ptr<QWidget>(new CDlgGetPicture(&owner)); }},
        {"single conversion", [&] { return popup(new CDlgConvert(&owner)); }},
        {"batch conversion", [&] { return popup(new CDlgMultiConvert(&owner)); }},
        {"report notes", [&] { return std::unique_ptr<QWidget>(new CDlgPrintNotes(&owner)); }},
        {"busy", [&] { return std::unique_ptr<QWidget>(new CDlgLoading(&owner)); }},
        {"password prompt", [&] { return std::unique_ptr<QWidget>(new CDlgPassword(&owner)); }},
        {"floating bar frame", [&] { return std::unique_ptr<QWidget>(new CDlgCapture(&owner)); }},
        {"preview pop-up", [&] { return std::unique_ptr<QWidget>(new CVideoHoverWnd(&owner)); }},
        {"colour palette", [&] { return std::unique_ptr<QWidget>(new CColorPalette(new CColorPicker(&owner))); }},
    };
    for (const auto& [name, open] : windows) {
        SCOPED_TRACE(name);
        std::unique_ptr<QWidget> window = open();
        window->show();
        EXPECT_EQ(FaultsOf(*window), "");
        window->hide();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowTextsFitTest,
                         ::testing::Combine(::testing::ValuesIn(kFontLanguages), ::testing::ValuesIn(kScreens)),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, QSize>>& info) {
                             const QSize screen = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param)) + "_" + std::to_string(screen.width()) +
                                    "x" + std::to_string(screen.height());
                         });

}  // namespace
