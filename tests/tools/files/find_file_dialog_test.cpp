// The find-file dialog run by the real main window's find-file command
// (through the tools' file-panel views, as the program connects them), with
// the real engine: its day and filters, the input names of a chosen demo
// day, and the ticks that OK hands back and the main window stores.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTimer>

#include <functional>

#include "app/setting.h"
#include "platform/core/clock.h"
#include "platform/core/folders.h"
#include "platform/core/profile.h"
#include "tests/fixtures/demo_recordings/demo_recordings.h"
#include "tests/support/scoped_message_box_answers.h"
#include "tests/support/test_home.h"
#include "tests/support/test_time.h"
#include "tests/workspace/workspace_test_support.h"
#include "tools/files/dlg_search_file.h"
#include "tools/files/player_file_panel_views.h"
#include "ui/skin/cx_text_button.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "views/player_telemetry_views.h"
#include "workspace/window/lumbra_dlg.h"
#include "workspace/base/player_messages.h"

namespace {

// One channel of the demo day, written once per process.
QString FindFileDemoDay() {
    static const std::string day = [] {
        const std::string root = testsupport::HomeRoot() + "/find_file_demo";
        std::string error;
        demo::DemoOptions options;
        options.channels = 1;
        options.slotCount = 1;
        options.slotSeconds = 10;
        EXPECT_TRUE(demo::WriteDemoRecordings(root, options, error)) << error;
        return root + "/2016-03-05/";
    }();
    return QString::fromStdString(day);
}

CCxTextButton* SearchButton(const CDlgSearchFile& dialog, int id) {
    for (auto* button : dialog.findChildren<CCxTextButton*>())
        if (GetDlgCtrlID(button) == id) return button;
    return nullptr;
}

std::vector<QString> Captions(const CDlgSearchFile& dialog) {
    std::vector<QString> captions;
    for (int i = 0; i < dialog.FilterCount(); ++i) captions.push_back(dialog.FilterBox(i)->text());
    return captions;
}

class FindFileDialogTest : public workspacetest::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // 12:00 of 2024-02-10 in the tests' zone (UTC+8).
        core::TestClock::SetWallTime(testsupport::MakeSystemTime(2024, 2, 10, 4, 0, 0));
        // The demo day opens first: its check gives the engine's open block
        // that reading input names goes through.
        CSetting::GetInstance()->SetLastFolder(FindFileDemoDay());
        window_ = std::make_unique<CLumbraDlg>(views_, telemetry_);
        window_->resize(1200, 800);
        window_->show();
        window_->OnInitDialog();
        ASSERT_TRUE(workspacetest::PumpUntil([&] { return window_->AllFileEntries().size() == 1; }));
    }
    void TearDown() override {
        window_.reset();
        core::TestClock::Reset();
        PlayerTest::TearDown();
    }

    // Sends the find-file command and runs `act` on the dialog it opens;
    // false when none opened.
    bool RunFindFile(const std::function<void(CDlgSearchFile&)>& act) {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            if (auto* dialog = dynamic_cast<CDlgSearchFile*>(QApplication::activeModalWidget())) {
                shown = true;
                act(*dialog);
            }
        });
        SendAppMessage(*window_, WM_COMMAND, kFindFileCommand, 0);
        return shown;
    }

    // No box is expected: one would fail the test instead of waiting.
    testsupport::ScopedMessageBoxAnswers noBoxes_;
    PlayerFilePanelViews views_;
    PlayerTelemetryViews telemetry_;
    std::unique_ptr<CLumbraDlg> window_;
};

TEST_F(FindFileDialogTest, OkStoresTheTicksAndADemoDayRelabelsTheInputs) {
    const QString day = FindFileDemoDay();
    std::vector<QString> opened, relabelled;
    const bool shown = RunFindFile([&](CDlgSearchFile& dialog) {
        // Owned by the main window, so that it opens over it.
        EXPECT_EQ(dialog.parentWidget(), window_.get());
        EXPECT_EQ(dialog.StartEdit()->dateTime().toString(CDlgSearchFile::kTimeFormat), "2024-02-10 00:00:01");
        EXPECT_EQ(dialog.EndEdit()->dateTime().toString(CDlgSearchFile::kTimeFormat), "2024-02-10 23:59:59");
        EXPECT_EQ(dialog.StartEdit()->displayFormat(), CDlgSearchFile::kTimeFormat);
        opened = Captions(dialog);
        for (int i = 0; i < dialog.FilterCount(); ++i) EXPECT_TRUE(dialog.FilterBox(i)->isChecked()) << i;

        QString askedAt;
        dialog.folderChooser = [&](const QString& start, QWidget*) {
            askedAt = start;
            return day;
        };
        dialog.BrowseButton()->click();
        EXPECT_EQ(askedAt, day);
        EXPECT_EQ(dialog.FolderEdit()->text(), day);
        relabelled = Captions(dialog);
        dialog.FilterBox(1)->setChecked(false);
        dialog.FilterBox(8)->setChecked(false);
        SearchButton(dialog, IDOK)->click();
    });
    ASSERT_TRUE(shown);
    const auto& names = window_->IoNames();
    EXPECT_EQ(opened, std::vector<QString>(names.begin(), names.end()));
    std::vector<QString> expected = {"DOOR", "BRAKE", "LEFT", "RIGHT", "REVERSE", "HORN", "LAMP", "IN8"};
    expected.insert(expected.end(), names.begin() + 8, names.end());
    EXPECT_EQ(relabelled, expected);

    window_->OnDestroy();
    const std::string ini = core::ConfigDir() + "Player.ini";
    for (int n = 1; n <= 12; ++n) {
        const std::string key = "N" + std::to_string(n);
        EXPECT_EQ(GetPrivateProfileIntA("CHEAKSTAT", key.c_str(), -1, ini.c_str()), n == 2 || n == 9 ? 0u : 1u)
            << key;
    }
}

TEST_F(FindFileDialogTest, CancelHandsBackNothing) {
    const auto before = window_->IoChecks();
    const bool shown = RunFindFile([&](CDlgSearchFile& dialog) {
        for (int i = 0; i < dialog.FilterCount(); ++i) dialog.FilterBox(i)->setChecked(false);
        SearchButton(dialog, IDCANCEL)->click();
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(window_->IoChecks(), before);
}

}  // namespace
