// The file-association dialog in the test's private home, with PATH at an
// empty folder so that no desktop update tool runs: its rows and their
// ticks from the association layer, what OK and Cancel write, and the
// system page's button that opens it in the real main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <filesystem>
#include <map>
#include <optional>

#include "app/operation_code.h"
#include "app/oplog/sqlite_db.h"
#include "app/setting.h"
#include "dialogs/config_dlg.h"
#include "dialogs/dlg_settings.h"
#include "platform/core/folders.h"
#include "platform/gui/desktop_associations.h"
#include "program/settings_window_wiring.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_files.h"
#include "tests/tools/tools_test_support.h"
#include "tests/workspace/workspace_test_support.h"
#include "dialogs/dlg_file_relation.h"
#include "ui/skin/cx_button.h"
#include "ui/skin/cx_text_button.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/lists/x_list_ctrl.h"
#include "workspace/window/dlg_top.h"
#include "workspace/window/lumbra_dlg.h"
#include "workspace/base/workspace_views.h"

namespace {

using toolstest::T;

// Every file the association layer may write, with its bytes.
std::map<std::string, std::string> AssociationFiles() {
    std::map<std::string, std::string> files;
    for (const std::string& root : {core::DataDir() + "applications", core::DataDir() + "mime"}) {
        // With an error code passed in, a folder that does not exist yet gives an empty walk
        // instead of an exception, so the snapshot also works before anything was associated.
        std::error_code error;
        for (const auto& item : std::filesystem::recursive_directory_iterator(root, error))
            if (item.is_regular_file()) files[item.path().string()] = testsupport::ReadFile(item.path().string());
    }
    // The list file is added by its own path because the two folder walks need not reach it. The
    // map is keyed by full path, so two snapshots are equal only when the same files exist with
    // the same bytes.
    if (testsupport::Exists(gui::MimeAppsListPath()))
        files[gui::MimeAppsListPath()] = testsupport::ReadFile(gui::MimeAppsListPath());
    return files;
}

// One row as a test sees it. The defaulted comparison lets whole lists be compared in one
// expectation, order included.
struct RelationRow {
    QString extension;
    bool ticked;
    bool operator==(const RelationRow&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// the namespace of RelationRow.
void PrintTo(const RelationRow& row, std::ostream* out) {
    *out << row.extension.toStdString() << (row.ticked ? " ticked" : " unticked");
}

// Reads the list control itself, from top to bottom, so a test checks what the dialog shows and
// not only what it holds.
std::vector<RelationRow> RelationRows(const CDlgFileRelation& dialog) {
    std::vector<RelationRow> rows;
    for (int row = 0; row < dialog.List()->GetItemCount(); ++row)
        rows.push_back({dialog.List()->GetItemText(row, 0), dialog.List()->GetCheck(row)});
    return rows;
}

// The child search is recursive, so the button is found however deeply the layout nests it. The
// result is null when no text button has the id.
CCxTextButton* RelationButton(const CDlgFileRelation& dialog, int id) {
    for (auto* button : dialog.findChildren<CCxTextButton*>())
        if (GetDlgCtrlID(button) == id) return button;
    return nullptr;
}

class FileRelationTest : public toolstest::ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        emptyPath_.emplace("PATH", NewFolder("empty_bin").c_str());
    }
    // Undoes SetUp in reverse: the dialog goes while PATH is still replaced, and PATH is given
    // back before the base fixture ends.
    void TearDown() override {
        dialog_.reset();
        emptyPath_.reset();
        ToolsTest::TearDown();
    }

    // Each call replaces the dialog of the call before, so a reference returned earlier dangles
    // from then on. The paths are captured by value and handed over before Create, which lets the
    // rows be built from them.
    CDlgFileRelation& Open(std::vector<std::string> paths = {}) {
        dialog_ = std::make_unique<CDlgFileRelation>();
        dialog_->SetRecordingPaths([paths] { return paths; });
        EXPECT_TRUE(dialog_->Create());
        return *dialog_;
    }
    bool Associated(const char* extension) {
        return CSetting::GetInstance()->IsFileAssociated(QString::fromLatin1(extension));
    }
    // Ticks exactly the rows of `extensions`.
    void TickOnly(std::initializer_list<const char*> extensions) {
        // Rows that are not named get unticked, so the outcome does not depend on the ticks the
        // dialog opened with. A name without a row is ignored.
        CXListCtrl& list = *dialog_->List();
        for (int row = 0; row < list.GetItemCount(); ++row) {
            bool on = false;
            for (const char* extension : extensions) on = on || list.GetItemText(row, 0) == extension;
            list.SetCheck(row, on);
        }
    }

    // Optional, so that PATH can be replaced after the base fixture's SetUp and restored before
    // its TearDown, which a plain member could not do.
    std::optional<testsupport::ScopedEnv> emptyPath_;
    std::unique_ptr<CDlgFileRelation> dialog_;
};

TEST_F(FileRelationTest, TheFixedRowsShowTheLayersStatesAndRecordingsAddOnlyNewFileNameExtensions) {
    CSetting::GetInstance()->SetFileAssociation(".264", true);
    CDlgFileRelation& empty = Open();
    EXPECT_EQ(empty.windowTitle(), T(10632));
    EXPECT_EQ(empty.List()->GetColumnHeading(0), T(10660));
    EXPECT_EQ(empty.List()->columnWidth(0), 280);
    EXPECT_EQ(empty.List()->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(RelationButton(empty, IDOK)->Caption(), T(10001));
    EXPECT_EQ(RelationButton(empty, IDCANCEL)->Caption(), T(10003));
    // The state of .avi is asked from the layer and not assumed; .264 was associated above, and
    // the other three are expected to start unticked.
    const std::vector<RelationRow> fixed = {{".avi", Associated(".avi")},
                                            {".264", true},
                                            {".grec", false},
                                            {".h264", false},
                                            {".mp4", false}};
    EXPECT_EQ(RelationRows(empty), fixed);

    // Of the six paths, X.AVI meets the fixed .avi row whatever its case, again.KRV repeats .krv,
    // and the H2016 name has a dot only in its folder. That leaves three new rows, in the order
    // the paths came.
    CDlgFileRelation& found =
        Open({"/data/rec/X.AVI", "/data/rec/Y.krv", "/data/rec/Z.asf", "/data/rec.d/H20160305-100000P1N110",
              "/data/rec/again.KRV", "/data/rec/" + std::string(80, 'n') + "." + std::string(70, 'e')});
    std::vector<RelationRow> expected = fixed;
    expected.push_back({".krv", false});
    expected.push_back({".asf", false});
    // The name ends in a dot and 70 letters, but the row keeps the dot and 62 of them, 63
    // characters in all.
    expected.push_back({"." + QString(62, 'e'), false});
    EXPECT_EQ(RelationRows(found), expected);
    EXPECT_EQ(found.Extensions().size(), expected.size());
    // A dot in a folder name starts no extension, and of several dots in a file name the last one
    // counts.
    EXPECT_EQ(CDlgFileRelation::ExtensionOf("/data/rec.d/H20160305"), "");
    EXPECT_EQ(CDlgFileRelation::ExtensionOf("/data/rec/a.b.c"), ".c");
}

TEST_F(FileRelationTest, OkAssociatesTheTickedRowsDropsTheOthersAndLogsThem) {
    // Associated beforehand, so that leaving .264 unticked below gives OK something to drop.
    CSetting::GetInstance()->SetFileAssociation(".264", true);
    Open({"/data/rec/Z.asf"});
    TickOnly({".avi", ".mp4"});
    RelationButton(*dialog_, IDOK)->click();
    EXPECT_EQ(dialog_->result(), IDOK);

    EXPECT_EQ(gui::DefaultHandler(".avi"), "Tarvik.avi.desktop");
    EXPECT_EQ(gui::DefaultHandler(".mp4"), "Tarvik.mp4.desktop");
    EXPECT_FALSE(Associated(".264"));
    EXPECT_FALSE(testsupport::Exists(gui::DesktopEntryPath("Tarvik.264")));
    const auto rows = LogRowsOf(kOpAssociationsSaved);
    ASSERT_EQ(rows.size(), 1u);
    // The log text has the ticked extensions in row order, each followed by a comma, the last one
    // too.
    EXPECT_EQ(rows[0].description, L".avi,.mp4,");

    // A type the player does not declare is written nowhere and shows
    // unticked next time; Cancel changes no file.
    Open({"/data/rec/Z.asf"});
    TickOnly({".avi", ".mp4", ".asf"});
    dialog_->OnOK();
    EXPECT_FALSE(testsupport::Exists(gui::DesktopEntryPath("Tarvik.asf")));
    EXPECT_EQ(testsupport::ReadFile(gui::MimeAppsListPath()).find("asf"), std::string::npos);
    // The log records what was ticked: .asf is listed although no entry was written for it.
    EXPECT_EQ(LogRowsOf(kOpAssociationsSaved).back().description, L".avi,.mp4,.asf,");
    Open({"/data/rec/Z.asf"});
    EXPECT_EQ(RelationRows(*dialog_).back(), (RelationRow{".asf", false}));

    // The snapshot must not be empty, or the comparison after Cancel would hold even if nothing
    // had ever been written. The ticks set next are the opposite of the stored state in every row,
    // so a write would show.
    const auto before = AssociationFiles();
    ASSERT_FALSE(before.empty());
    TickOnly({".264", ".grec", ".h264", ".asf"});
    RelationButton(*dialog_, IDCANCEL)->click();
    EXPECT_EQ(dialog_->result(), IDCANCEL);
    EXPECT_EQ(AssociationFiles(), before);
    // One log row for each of the two OKs above, and none for Cancel.
    EXPECT_EQ(LogRowsOf(kOpAssociationsSaved).size(), 2u);
}

class FileRelationMainWindowTest : public workspacetest::PlayerTest {
protected:
    void TearDown() override {
        window_.reset();
        // The window goes first, so that it is gone when the database instance is released.
        CSqliteDB::Release();
        PlayerTest::TearDown();
    }

    // The window is built on these two views, so they are declared before it and outlive it.
    FilePanelViews filePanel_;
    TelemetryViews telemetry_;
    std::unique_ptr<CLumbraDlg> window_;
};

TEST_F(FileRelationMainWindowTest, TheSystemPagesButtonLogsAndOpensTheDialog) {
    testsupport::ScopedEnv emptyPath("PATH", (testsupport::HomeRoot() + "/no_such_bin").c_str());
    window_ = std::make_unique<CLumbraDlg>(filePanel_, telemetry_);
    window_->resize(1200, 800);
    ConnectSettingsWindow(*window_);
    window_->show();
    // Counted before and after the click, so rows logged while the window was being set up do not
    // matter.
    const auto associationRows = [] {
        std::vector<OperationLogEntry> rows;
        EXPECT_TRUE(CSqliteDB::GetInstance()->QueryAllLogs(rows));
        return std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row.operation == 70; });
    };
    const auto before = associationRows();

    std::vector<RelationRow> shown;
    bool settingsShown = false;
    // Clicking the settings button runs a modal loop and returns only when that window closes. The
    // timer is therefore queued before the click and fires inside the loop.
    QTimer::singleShot(0, [&] {
        auto* settings = dynamic_cast<CDlgSettings*>(QApplication::activeModalWidget());
        if (!settings) return;
        settingsShown = true;
        // The same trick one level down: this timer is queued before the system page's button is
        // clicked, reads the rows inside the association dialog's loop and cancels it. Only then
        // does click() return and the settings window get cancelled.
        QTimer::singleShot(0, [&] {
            if (auto* dialog = dynamic_cast<CDlgFileRelation*>(QApplication::activeModalWidget())) {
                shown = RelationRows(*dialog);
                dialog->OnCancel();
            }
        });
        settings->SystemPage()->Ctrl<CCxTextButton>(1189)->click();
        settings->OnCancel();
    });
    window_->TopBar().Button(CDlgTop::kSettings)->click();

    ASSERT_TRUE(settingsShown);
    // No recordings are loaded in this window, so just the five fixed rows appear.
    EXPECT_EQ(shown.size(), 5u);
    EXPECT_EQ(associationRows(), before + 1);
}

}  // namespace
