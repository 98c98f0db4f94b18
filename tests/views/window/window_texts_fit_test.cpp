// Every text the program's windows draw fits its place in the program's font
// and no two are drawn over each other: the main window on a demo slot with
// each of its pages, and every dialog and tool window the program opens, each
// rendered through the text recorder and checked as a whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <string>

#include "app/program/batch_conversion_connection.h"
#include "app/setting.h"
#include "platform/gui/app_message.h"
#include "outside/marrowin/include/marrowin.h"
#include "tests/fixtures/demo_recordings/demo_recordings.h"
#include "tests/support/test_home.h"
#include "tests/views/window/drawn_text_recorder.h"
#include "tests/workspace/workspace_test_support.h"
#include "app/dialogs/dlg_io_config.h"
#include "app/dialogs/dlg_login.h"
#include "app/dialogs/dlg_modify_pwd.h"
#include "app/dialogs/dlg_record_config.h"
#include "app/dialogs/dlg_relation.h"
#include "app/dialogs/dlg_user_info.h"
#include "app/dialogs/dlg_user_mgr.h"
#include "app/dialogs/dlg_video_param.h"
#include "app/dialogs/map_add_param.h"
#include "tools/dlg_convert.h"
#include "tools/dlg_file_relation.h"
#include "tools/dlg_get_picture.h"
#include "tools/dlg_multi_convert.h"
#include "tools/dlg_print_notes.h"
#include "tools/dlg_search_file.h"
#include "tools/player_file_panel_views.h"
#include "ui/about_dlg.h"
#include "ui/dlg_msg_tip.h"
#include "views/player_telemetry_views.h"
#include "workspace/dlg_top.h"
#include "workspace/dlg_video.h"
#include "workspace/lumbra_dlg.h"
#include "workspace/player_messages.h"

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

// The faults of one window, one per line, for the failure message.
std::string FaultsOf(QWidget& window, const textfit::ByDesign& byDesign = {}) {
    QCoreApplication::processEvents();
    std::string lines;
    for (const QString& fault : textfit::TextFaults(textfit::RecordDrawnTexts(window), byDesign))
        lines += fault.toStdString() + "\n";
    return lines;
}

class WindowTextsFitTest : public workspacetest::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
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
        window_ = std::make_unique<CLumbraDlg>(filePanel_, telemetry_);
        ConnectFileListConversion(filePanel_.Tools(), *window_);
        window_->show();
        window_->OnInitDialog();
        // The screen the issue was seen on; the window fills the screen.
        window_->setGeometry(0, 0, 1600, 1000);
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

TEST_F(WindowTextsFitTest, TheMainWindowsPagesOnADemoSlot) {
    CLumbraDlg& window = StartPlaying();
    // The file list's columns (555 pixels) are wider than the criteria column
    // that holds it (350 pixels), both sized so; the list scrolls sideways to
    // its description column.
    textfit::ByDesign byDesign;
    byDesign.cut = {QStringLiteral("Normal Channels:4"), QStringLiteral("Alarm Channels:4")};
    for (int page : {CDlgTop::kVideoPage, CDlgTop::kFilePage, CDlgTop::kLogPage}) {
        SCOPED_TRACE(page);
        SendAppMessage(window, WM_PLAYER_TOPBAR, page, 0);
        EXPECT_EQ(FaultsOf(window, byDesign), "");
    }
}

// The program's dialogs and tool windows on their own, as they open.
TEST_F(WindowTextsFitTest, EveryDialogAndToolWindow) {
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
        {"map add-on", [&] { return popup(new CMApAddParam(&owner)); }},
        {"capture", [&] { return std::unique_ptr<QWidget>(new CDlgGetPicture(&owner)); }},
        {"single conversion", [&] { return popup(new CDlgConvert(&owner)); }},
        {"batch conversion", [&] { return popup(new CDlgMultiConvert(&owner)); }},
        {"report notes", [&] { return std::unique_ptr<QWidget>(new CDlgPrintNotes(&owner)); }},
    };
    for (const auto& [name, open] : windows) {
        SCOPED_TRACE(name);
        std::unique_ptr<QWidget> window = open();
        window->show();
        EXPECT_EQ(FaultsOf(*window), "");
        window->hide();
    }
}

}  // namespace
