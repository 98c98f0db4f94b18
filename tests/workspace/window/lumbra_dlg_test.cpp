// The main window with the real engine and the multi module on the demo
// recordings, offscreen: pages and their notices, the log page's row in the
// real operation log, full screen and Escape, the close questions, the
// start request, the map's timer and marker through a telemetry subclass,
// a protected recording's password prompt, and what OnDestroy leaves behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QThreadPool>
#include <QUrl>
#include <QTimer>
#include <QtTest/QTest>

#include <sqlite3.h>

#include <csignal>
#include <memory>
#include <string>

#include "app/language.h"
#include "app/operation_code.h"
#include "app/oplog/sqlite_db.h"
#include "app/setting.h"
#include "platform/core/folders.h"
#include "tests/fixtures/demo_recordings/demo_recordings.h"
#include "tests/fixtures/multi_recordings/protected_recording.h"
#include "tests/support/scoped_message_box_answers.h"
#include "tests/support/test_home.h"
#include "tests/workspace/workspace_test_support.h"
#include "tests/support/test_processes.h"
#include "ui/pickers/wnd_picker.h"
#include "ui/pickers/wnd_picker_manager.h"
#include "ui/skin/cx_button.h"
#include "ui/skin/static_progress.h"
#include "ui/popups/message_box.h"
#include "ui/skin/wnd_frame.h"
#include "workspace/window/dlg_panel_video.h"
#include "workspace/window/dlg_top.h"
#include "workspace/engine/play_engine.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/wall/dlg_ctrl_bar.h"
#include "workspace/window/lumbra_dlg.h"
#include "workspace/open/open_failure.h"
#include "workspace/base/player_messages.h"
#include "workspace/base/workspace_views.h"

namespace {

using testsupport::ScopedMessageBoxAnswers;
using workspacetest::PumpUntil;
using testsupport::ThreadCount;

// The demo folder, written once per process.
const std::string& DemoFolder() {
    // The lambda runs on the first call alone, and later calls return the stored path. It checks
    // with EXPECT because gtest's ASSERT macros need a function that returns void.
    static const std::string folder = [] {
        const std::string root = testsupport::HomeRoot() + "/demo";
        std::string error;
        demo::DemoOptions options;
        options.slotSeconds = 10;
        EXPECT_TRUE(demo::WriteDemoRecordings(root, options, error)) << error;
        // The path ends with a slash, so callers append a file name directly.
        return root + "/2016-03-05/";
    }();
    return folder;
}

// Channel 1 of the first slot.
QString DemoFile() { return QString::fromStdString(DemoFolder()) + "H20160305-100000P1N110.264"; }

// A recorder .264 of 100 numbered pictures protected with `key`, written by
// the recorders' builder.
QString WriteProtectedRecording(const std::string& key) {
    // A folder apart from the demo recordings, so that the demo folder keeps its three slots.
    const std::string folder = testsupport::HomeRoot() + "/protected/";
    core::MakeFolders(folder, 0700);
    const std::string path = folder + "H20160305-101500P1N110.264";
    std::string error;
    EXPECT_TRUE(multifixture::WriteProtectedRecording(path, key, &error)) << error;
    return QString::fromStdString(path);
}

// Counts the file page's search switches, the first sign of each open.
class CountingFilePanel : public FilePanelViews, public CriteriaSeam {
public:
    // The panel is its own search criteria, so the calls meant for them arrive in the counters
    // below.
    CriteriaSeam& Criteria() override { return *this; }
    // The condition picks which counter is raised. The tests read the disabled count as the number
    // of opens that were started.
    void EnableSearch(bool on) override { ++(on ? enabled : disabled); }
    int enabled = 0;
    int disabled = 0;
};

// A map that loads on the third tick of timer 1 and keeps its marker callback.
class LoadingMap : public TelemetryViews, public MapSeam {
public:
    // Views and map are one object, so a test can read the counters and call the marker straight
    // from it.
    MapSeam& Map() override { return *this; }
    int InitMap(int, QWidget* host, const QString&, const QString&) override {
        this->host = host;
        // Reports a map that started, after which the window runs its timer; with plain
        // TelemetryViews no timer starts.
        return 1;
    }
    void SetMarkerCallback(MarkerCallback callback) override { marker = std::move(callback); }
    // Each question counts as a tick: the first two answer false, the third true. A final count of
    // 3 therefore also shows that nobody asked again after the map had loaded.
    bool IsLoadComplete() override { return ++ticks >= 3; }
    void FreeMap() override { ++freed; }
    QWidget* host = nullptr;
    MarkerCallback marker;
    int ticks = 0;
    int freed = 0;
};

// Counts the messages of one number that reach a receiver.
class MessageCounter : public QObject {
public:
    // Watches the target through an event filter, which Qt drops by itself when the counter is
    // destroyed.
    MessageCounter(QObject* target, UINT message) : message_(message) { target->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The type is compared first, because the cast is valid for an AppMessage alone.
        if (event->type() == AppMessage::EventType() && static_cast<AppMessage*>(event)->Message() == message_)
            ++count;
        // False passes the event on, so the target still handles the messages that are counted
        // here.
        return false;
    }

private:
    UINT message_;
};

// Reads the log file over a connection of its own. Rows of earlier tests may be included, so
// callers compare the count before and after a step.
int OperationRowCount(int code) {
    CSqliteDB::Release();
    sqlite3* db = nullptr;
    const std::string path = core::DataDir() + "Player/data.db";
    int count = 0;  // also before the first row makes the file
    // A read-only open does not create a missing file but fails, and the count stays 0.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "select count(*) from userlog where operation = ?", -1, &statement, nullptr) ==
            SQLITE_OK) {
            // SQLite numbers the parameters of a statement from 1, while the result columns below
            // start at 0.
            sqlite3_bind_int(statement, 1, code);
            if (sqlite3_step(statement) == SQLITE_ROW)
                count = sqlite3_column_int(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    // Reached after a failed open too: SQLite may hand out a handle even then, and closing a null
    // one does nothing.
    sqlite3_close(db);
    return count;
}


// The picker's item area as it paints now: one colour when it shows no item.
bool ShowsNoItem(CWndPicker& picker) {
    // The grab paints the strip on the spot, so the result does not depend on a repaint that is
    // still queued.
    const QImage shown = picker.grab().toImage();
    const RECT area = picker.GetItemAreaRect();
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (shown.pixel(x, y) != shown.pixel(area.left, area.top))
                return false;
    // An empty area would pass the loop without a single comparison, so it counts as a failure.
    return area.right > area.left && area.bottom > area.top;
}

// Each test builds its window through Make on top of the player fixture. The window lives in
// window_ and is destroyed before the base is taken down.
class LumbraDlgTest : public workspacetest::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // The first call writes the recordings, so they are on disk before a window looks for
        // them.
        ASSERT_FALSE(DemoFolder().empty());
    }
    void TearDown() override {
        window_.reset();
        PlayerTest::TearDown();
    }

    CLumbraDlg& Make(TelemetryViews& telemetry) {
        // The new window is constructed before the assignment destroys an old one. A test that
        // wants a second window resets window_ first, so that two never overlap.
        window_ = std::make_unique<CLumbraDlg>(filePanel_, telemetry);
        window_->resize(1200, 800);
        return *window_;
    }
    CLumbraDlg& Make() { return Make(telemetry_); }

    // Starts on the first demo file and waits until its slot plays.
    void StartOnDemoFile(CLumbraDlg& window) {
        // The start paths have to be in place before OnInitDialog, which acts on them.
        window.SetStartPaths(DemoFile(), {});
        window.show();
        window.OnInitDialog();
        // Opening runs on behind the event loop, so it is awaited. A timeout fails the test but
        // ends just this helper; the caller goes on after it.
        ASSERT_TRUE(PumpUntil([&] { return window.Wall().IsOpen() && window.CurrentPage() == 1; }));
    }

    CountingFilePanel filePanel_;
    TelemetryViews telemetry_;
    std::unique_ptr<CLumbraDlg> window_;
};

TEST_F(LumbraDlgTest, ShowPageShowsOnePageAndTheVideoPageHearsOfBothOthers) {
    CLumbraDlg& window = Make();
    window.show();
    MessageCounter notices(&window.VideoPage(), WM_PLAYER_PICKER_READY);
    // In the order of the page numbers: 0 is the file page, 1 the video page, 2 the log page.
    QWidget* pages[] = {window.FilePage(), &window.VideoPage(), window.LogPage()};
    // The video page comes last, so that page 1 is the one to be kept by the numbers out of range
    // below.
    for (int page : {0, 2, 1}) {
        SCOPED_TRACE(page);
        notices.count = 0;
        window.ShowPage(page);
        // The notices are posted, so they are counted only once the queue has run.
        QCoreApplication::processEvents();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pages[i]->isVisible(), i == page);
        // Showing the video page brings it two notices, one for each of the other pages; showing
        // another page brings it none.
        EXPECT_EQ(notices.count, page == 1 ? 2 : 0);
    }
    // One number past the end and one below zero: both leave the current page as it was.
    for (int page : {3, -1}) {
        window.ShowPage(page);
        EXPECT_EQ(window.CurrentPage(), 1);
        EXPECT_TRUE(window.VideoPage().isVisible());
        EXPECT_FALSE(window.FilePage()->isVisible());
    }
}

TEST_F(LumbraDlgTest, OnlyTheLogPageButtonWritesRowFive) {
    CLumbraDlg& window = Make();
    window.show();
    // The log may already hold such rows, so the checks below compare with this count instead of
    // 0.
    const int before = OperationRowCount(kOpTopBarPage);
    for (int id : {CDlgTop::kFilePage, CDlgTop::kVideoPage})
        SendAppMessage(window, WM_PLAYER_TOPBAR, WPARAM(id), 0);
    EXPECT_EQ(OperationRowCount(kOpTopBarPage), before);
    // The message is sent, not posted, so the page and the row can be checked right after it.
    SendAppMessage(window, WM_PLAYER_TOPBAR, CDlgTop::kLogPage, 0);
    EXPECT_EQ(window.CurrentPage(), 2);
    EXPECT_EQ(OperationRowCount(kOpTopBarPage), before + 1);
}

TEST_F(LumbraDlgTest, EscapeLeavesFullScreenWithoutAskingAndTheLayoutFollows) {
    CLumbraDlg& window = Make();
    window.show();
    window.ShowPage(1);
    // No answers are prepared; the object is there to record a question if one is asked.
    ScopedMessageBoxAnswers noQuestions;
    window.ToggleFullScreen();
    EXPECT_TRUE(window.IsFullScreen());
    EXPECT_FALSE(window.TopBar().isVisible());
    EXPECT_TRUE(window.VideoPage().IsFullScreen());
    // A border of one pixel is left on each side: a window of 1200 by 800 gives the page 1198 by
    // 798.
    EXPECT_EQ(window.VideoPage().geometry(), QRect(1, 1, window.width() - 2, window.height() - 2));
    window.OnEscape();
    EXPECT_FALSE(window.IsFullScreen());
    EXPECT_TRUE(window.TopBar().isVisible());
    EXPECT_FALSE(window.VideoPage().IsFullScreen());
    EXPECT_EQ(window.TopBar().geometry(), QRect(1, 1, window.width() - 2, 50));
    // In a window 800 pixels high the page gets 749 rows, from 50 to 798, and the last row stays
    // as the border.
    EXPECT_EQ(window.VideoPage().geometry(), QRect(1, 50, window.width() - 2, window.height() - 51));
    EXPECT_TRUE(noQuestions.Questions().empty());
}

TEST_F(LumbraDlgTest, ClosingAsksConversionFirstThenReallyCloseUnlessARestartIsPending) {
    // The answers are given in order, one for each box. The numbers in asked name the texts
    // expected, in the same order, and closed tells whether the dialog finishes.
    struct Case {
        const char* name;
        bool converting;
        bool restart;
        std::vector<int> answers;
        std::vector<int> asked;
        bool closed;
    };
    // A running conversion is asked about even when a restart is pending; the restart drops only
    // the second question. A cancel at either question keeps the window, and after a cancel at the
    // first the second is not asked.
    const Case cases[] = {
        {"cancelled", false, false, {IDCANCEL}, {11113}, false},
        {"confirmed", false, false, {IDOK}, {11113}, true},
        {"restart pending", false, true, {}, {}, true},
        {"converting, both confirmed", true, false, {IDOK, IDOK}, {11083, 11113}, true},
        {"converting, kept", true, false, {IDCANCEL}, {11083}, false},
        {"converting with a restart pending", true, true, {IDOK}, {11083}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs fresh settings: the one after the pending restart expects the closing
        // question again, so the restart flag must not carry over.
        WorkspaceTest::SetUp();
        CLumbraDlg& window = Make();
        if (c.restart)
            CSetting::GetInstance()->SetRestartFlag();
        // Captures the case by reference, which holds because the window is destroyed at the end
        // of the same round.
        window.Wall().Tools().isConverting = [&] { return c.converting; };
        window.show();
        bool ended = false;
        // QDialog emits finished when it is accepted or rejected, so the flag shows that the
        // window really ended and was not just hidden.
        QObject::connect(&window, &QDialog::finished, [&] { ended = true; });
        ScopedMessageBoxAnswers answers(c.answers);
        window.OnCancel();
        std::vector<int> asked;
        // Turns the texts back into their numbers. Any other text becomes 0, so an unexpected box
        // shows up in the comparison.
        for (const auto& question : answers.Questions())
            asked.push_back(question.text == CLanguage::GetString(11083) ? 11083
                            : question.text == CLanguage::GetString(11113) ? 11113 : 0);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(ended, c.closed);
        window_.reset();
    }
}

TEST_F(LumbraDlgTest, TheStartRequestTakesTheFileThenTheCommandLineFolderThenTheLastFolder) {
    // The last folder is set as well, so the single slot found below proves that the file was
    // preferred; the folder would bring three.
    CSetting::GetInstance()->SetLastFolder(QString::fromStdString(DemoFolder()));
    CLumbraDlg& window = Make();
    StartOnDemoFile(window);
    EXPECT_EQ(filePanel_.disabled, 1);
    EXPECT_EQ(window.Wall().GetCurrentIndex(), 0);
    // A file brings the slot it belongs to.
    ASSERT_EQ(window.AllFileEntries().size(), 1u);
    EXPECT_EQ(QString::fromUtf8(window.AllFileEntries()[0].group.paths[0]), DemoFile());
    EXPECT_EQ(window.TopBar().Button(CDlgTop::kVideoPage)->m_bChecked, 1);
    // Without a file, the last folder.
    window_.reset();
    // A counter of its own, so that the opens of the first window are not included in the check.
    CountingFilePanel folderPanel;
    auto folderWindow = std::make_unique<CLumbraDlg>(folderPanel, telemetry_);
    folderWindow->OnInitDialog();
    EXPECT_TRUE(PumpUntil([&] { return folderWindow->AllFileEntries().size() == 3; }));
    EXPECT_EQ(folderPanel.disabled, 1);
    folderWindow.reset();

    // A command-line folder comes before the last folder.
    const QString empty = QString::fromStdString(testsupport::HomeRoot()) + "/empty_folder/";
    ASSERT_TRUE(QDir().mkpath(empty));
    // The last folder now holds nothing, so three slots can come from the command-line folder
    // alone.
    CSetting::GetInstance()->SetLastFolder(empty);
    CSetting::Release();
    // The first argument stands for the program, as on a real command line; the folder follows it.
    CSetting::GetInstance()->Load(
        QStringList{QString::fromStdString(core::ProgramFolder()) + "workspace_tests", QString::fromStdString(DemoFolder())});
    CLanguage::GetInstance()->SetLanguageFile(CSetting::GetInstance()->GetProgramFolder() + "Language/english");
    // Checked before the window is built, so that a command line that was not understood fails
    // here and not as a timeout in the wait below.
    ASSERT_FALSE(CSetting::GetInstance()->GetCmdLineFolder().isEmpty());
    CLumbraDlg commandLineFolder(folderPanel, telemetry_);
    commandLineFolder.OnInitDialog();
    EXPECT_TRUE(PumpUntil([&] { return commandLineFolder.AllFileEntries().size() == 3; }));
}

TEST_F(LumbraDlgTest, AnUnknownFileIsRefusedAndOfTwoOpensOnlyTheSecondsListsArrive) {
    CLumbraDlg& window = Make();
    window.show();
    const QString notes = QString::fromStdString(testsupport::HomeRoot()) + "/notes.txt";
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a recording");
    // Closing writes the buffered text out before the window reads the file.
    file.close();
    {
        ScopedMessageBoxAnswers answers({IDOK});
        // The box appears and is answered within this call, which is why the questions can be read
        // on the next line without waiting.
        window.OpenByFileName(notes);
        ASSERT_EQ(answers.Questions().size(), 1u);
        EXPECT_EQ(answers.Questions()[0].text, CLanguage::GetString(10501));
        // The file was refused before the search was switched off, so no open was started.
        EXPECT_EQ(filePanel_.disabled, 0);
    }
    // The folder's three slots never arrive: the file's open replaced it.
    window.StartOpenFolder(QString::fromStdString(DemoFolder()), 1);
    // No events run between the two opens, so the folder's results cannot have been delivered yet
    // when this one replaces it.
    window.OpenByFileName(DemoFile());
    ASSERT_TRUE(PumpUntil([&] { return window.Wall().IsOpen(); }));
    EXPECT_EQ(window.AllFileEntries().size(), 1u);
    EXPECT_EQ(window.ShownFiles().size(), 1u);
    // Both opens switched the search off, so the folder's open did start and was then replaced;
    // the refused file adds nothing.
    EXPECT_EQ(filePanel_.disabled, 2);
}

// The check asks for the password, a wrong one brings the prompt back, and
// the right one, saved, lets the slot be found and played without asking
// again.
TEST_F(LumbraDlgTest, AProtectedRecordingAsksForItsPasswordAndPlaysWithTheRightOne) {
    const QString path = WriteProtectedRecording("secret");
    CLumbraDlg& window = Make();
    window.show();
    workspacetest::PromptScript script(
        {workspacetest::PromptScript::Type("wrong", false), workspacetest::PromptScript::Type("secret", true)});
    window.OpenByFileName(path);
    ASSERT_TRUE(PumpUntil([&] { return window.Wall().IsOpen(); }));
    // One prompt for the wrong password and one for the right. A third would mean that the
    // password was asked for again when the slot was played.
    EXPECT_EQ(script.Shown(), 2);
    EXPECT_EQ(window.AllFileEntries().size(), 1u);
    EXPECT_EQ(window.Wall().GetCurrentFileName(), path.toStdWString());
    // An open wall does not yet show that the pictures can be played; a play time past 0 does.
    EXPECT_TRUE(PumpUntil([&] { return window.Wall().GetPlayTime() > 0; }));
}

TEST_F(LumbraDlgTest, ADroppedFolderOpensAsAFolderAndADroppedFileAsItsSlot) {
    CLumbraDlg& window = Make();
    window.show();
    // The data lives on this function's stack. That is enough because sendEvent returns only after
    // the window has handled the event.
    const auto drop = [&](const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        // A drop reaches only the window its drag entered.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
    };
    const QString folder = QString::fromStdString(DemoFolder());
    drop(folder);
    // The folder is stored at the drop itself, before its recordings have been found.
    EXPECT_EQ(CSetting::GetInstance()->GetLastFolder(), folder);
    // Waiting for all three slots first makes the single one below attributable to the dropped
    // file.
    ASSERT_TRUE(PumpUntil([&] { return window.ShownFiles().size() == 3; }));
    drop(DemoFile());
    ASSERT_TRUE(PumpUntil([&] { return window.ShownFiles().size() == 1 && window.Wall().IsOpen(); }));
    EXPECT_EQ(window.Wall().GetCurrentFileName(), DemoFile().toStdWString());
}

// SDL_AUDIODRIVER naming no driver: the slot plays in silence and the top
// bar says so, once; with a device it says nothing.
TEST_F(LumbraDlgTest, WithoutASoundDeviceTheTopBarSaysSoOnce) {
    // Each pair holds a driver name and whether the top bar is expected to speak. SDL's dummy
    // driver accepts sound without any hardware.
    const std::pair<const char*, bool> cases[] = {{"no-such-driver", true}, {"dummy", false}};
    for (const auto& [driver, told] : cases) {
        SCOPED_TRACE(driver);
        UninitPlayEngine();
        // Set between the shutdown and the new start of the engine, because SDL reads the variable
        // when its audio is initialised. The last argument replaces a value that is already there.
        setenv("SDL_AUDIODRIVER", driver, 1);
        InitPlayEngine();
        CLumbraDlg& window = Make();
        StartOnDemoFile(window);
        EXPECT_EQ(window.TopBar().StatusLine(), told ? CLanguage::GetString(10505) : QString());
        // Sound switched off and on again finds no device again; the line
        // is not set a second time.
        window.TopBar().SetStatusLine(QString());
        // Off and on again. The line was emptied just before, so a second report would be visible.
        window.Wall().ToggleSound();
        window.Wall().ToggleSound();
        EXPECT_EQ(window.TopBar().StatusLine(), QString());
        // The window has to be gone before the next round shuts the engine down.
        window_.reset();
    }
}

TEST_F(LumbraDlgTest, AnOpenThatFindsNoRecordingSaysWhichPathAndWhyAndLeavesNothingOfTheSlotBefore) {
    CLumbraDlg& window = Make();
    StartOnDemoFile(window);
    const QString root = QString::fromStdString(testsupport::HomeRoot()) + "/bad_opens/";
    // The file closes as the lambda returns, so its bytes are on disk before a case opens it.
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    QByteArray noise(64 * 1024, 0);
    // The bytes follow from the position alone and are the same in every run. The unsigned product
    // wraps by definition: byte 0 is 0, and byte 1 is 187 when read as unsigned.
    for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
    ASSERT_TRUE(QDir().mkpath(root + "empty") && QDir().mkpath(root + "garbage") && QDir().mkpath(root + "noise"));
    write(root + "noise/H20160305-100000P1N110.264", noise);
    write(root + "garbage/H20160305-100000P1N110.264", noise);
    write(root + "garbage/readme.txt", "no recording here");

    struct Case {
        QString path;
        bool folder;
        OpenFailure failure;
    };
    // The same noise counts as damaged when the file is named directly, but as no recording when a
    // folder is searched. The folder missing is not created, so a path inside it and the folder
    // itself are both not found.
    const Case cases[] = {
        {root + "missing/H20160305-100000P1N110.264", false, OpenFailure::NotFound},
        {root + "missing/", true, OpenFailure::NotFound},
        {root + "noise/H20160305-100000P1N110.264", false, OpenFailure::Damaged},
        {root + "empty/", true, OpenFailure::NoRecording},
        {root + "garbage/", true, OpenFailure::NoRecording},
    };
    CDlgCtrlBar& bar = *window.Wall().CtrlBar();
    CWndPicker& picker = window.VideoPage().Picker()->Picker();
    for (const Case& c : cases) {
        // A slot plays first: its item in the picker, the knob past 0.
        window.OpenByFileName(DemoFile());
        // All three conditions matter: the knob must have left 0 and the picker must hold the
        // slot's item, or the empty state checked later might simply be left over from the case
        // before.
        ASSERT_TRUE(PumpUntil([&] {
            return window.Wall().IsOpen() && bar.SeekBar()->GetPos() > 0 && picker.GetItem(0).caption == "10:00:00";
        })) << c.path.toStdString();
        // Created once the slot plays, so that just the boxes of the failing open are recorded.
        ScopedMessageBoxAnswers answers({IDOK});
        if (c.folder)
            window.StartOpenFolder(c.path, 1);
        else
            window.OpenByFileName(c.path);
        // The search may report its failure later through the event loop, so the box is awaited.
        ASSERT_TRUE(PumpUntil([&] { return !answers.Questions().empty(); })) << c.path.toStdString();
        const QString text = answers.Questions()[0].text;
        // The message begins with the reason and ends with the path on a line of its own; what
        // stands between them is left open.
        EXPECT_TRUE(text.startsWith(CLanguage::GetString(OpenFailureText(c.failure)))) << text.toStdString();
        EXPECT_TRUE(text.endsWith("\n" + c.path)) << text.toStdString();
        EXPECT_EQ(answers.Questions()[0].type, MB_OK | MB_ICONWARNING);
        // Nothing of the slot that played stays: no thumbnail, the knob and
        // the time texts at nothing.
        QCoreApplication::processEvents();
        EXPECT_TRUE(window.AllFileEntries().empty());
        EXPECT_FALSE(window.Wall().IsOpen());
        EXPECT_EQ(picker.GetCount(), 0) << c.path.toStdString();
        EXPECT_EQ(bar.SeekBar()->GetPos(), 0) << c.path.toStdString();
        EXPECT_EQ(bar.RangeText(), "") << c.path.toStdString();
        EXPECT_EQ(bar.ClockText(), "") << c.path.toStdString();
        EXPECT_EQ(bar.PositionText(), "00:00/00:00") << c.path.toStdString();
        // Back on the video page, whose notices rebuild the picker, the old
        // slot's picture does not come back.
        window.ShowPage(0);
        window.ShowPage(1);
        QCoreApplication::processEvents();
        // Looks at the painted pixels, because a picture could remain on the strip even with an
        // item count of 0.
        EXPECT_TRUE(ShowsNoItem(picker)) << c.path.toStdString();
    }
    // Every reason has a text of its own in the language file.
    for (OpenFailure failure : {OpenFailure::NotFound, OpenFailure::NoRecording, OpenFailure::Damaged})
        EXPECT_FALSE(CLanguage::GetString(OpenFailureText(failure)).isEmpty());
}

TEST_F(LumbraDlgTest, AMapLoadingOnTheThirdTickReopensTheCommandLineFileAndStopsTimerOne) {
    LoadingMap map;
    CLumbraDlg& window = Make(map);
    StartOnDemoFile(window);
    // The map is placed in the child window of the page's map frame.
    EXPECT_EQ(map.host, window.VideoPage().MapFrame()->GetChildHwnd());
    ASSERT_TRUE(PumpUntil([&] { return !window.IsMapTimerRunning(); }));
    // Two ticks find the map still loading and the third finds it ready. No fourth follows, so the
    // timer stopped at once.
    EXPECT_EQ(map.ticks, 3);
    // The start request opened the file once, and the loaded map opened it a second time.
    EXPECT_EQ(filePanel_.disabled, 2);
    EXPECT_TRUE(PumpUntil([&] { return window.Wall().IsOpen() && window.AllFileEntries().size() == 1; }));
    // A map that fails to load starts no timer.
    window_.reset();
    TelemetryViews none;
    CLumbraDlg plain(filePanel_, none);
    plain.OnInitDialog();
    EXPECT_FALSE(plain.IsMapTimerRunning());
}

TEST_F(LumbraDlgTest, AMarkerOfAnotherMapTypeStoresItAsksForARestartAndCloses) {
    LoadingMap map;
    CLumbraDlg& window = Make(map);
    const int current = CSetting::GetInstance()->GetMapType();
    ScopedMessageBoxAnswers answers({IDOK});
    // Runs once the window's modal loop handles events; by then the window must have handed its
    // callback to the map.
    QTimer::singleShot(0, &window, [&] {
        map.marker(0, QString::number(current));  // the same type: nothing
        map.marker(0, QString::number(current + 1));
    });
    window.RunModal();
    // One box in all: the marker of the same type asked nothing, and with a restart pending the
    // closing question is left out as well.
    ASSERT_EQ(answers.Questions().size(), 1u);
    EXPECT_EQ(answers.Questions()[0].text, CLanguage::GetString(10606));
    EXPECT_EQ(CSetting::GetInstance()->GetMapType(), current + 1);
    EXPECT_TRUE(CSetting::GetInstance()->IsRestartPending());
    // Closing frees the map exactly once.
    EXPECT_EQ(map.freed, 1);
}

TEST_F(LumbraDlgTest, OnDestroyStopsEveryWorkerAndWritesTheInputTicksBack) {
    // Counted before the window exists, so threads that were already running are not charged to
    // it.
    const int baseline = ThreadCount();
    {
        CLumbraDlg& window = Make();
        StartOnDemoFile(window);
        // The ticks count from 0 and the settings' channels from 1: entry 0 is channel 1 and entry
        // 11 is channel 12. Channel 2, which is not touched, keeps its 1.
        window.IoChecks()[0] = 0;
        window.IoChecks()[11] = 0;
        window.OnDestroy();
        EXPECT_FALSE(window.Wall().IsOpen());
        EXPECT_EQ(CSetting::GetInstance()->GetChannelCheck(1), 0);
        EXPECT_EQ(CSetting::GetInstance()->GetChannelCheck(2), 1);
        EXPECT_EQ(CSetting::GetInstance()->GetChannelCheck(12), 0);
        window_.reset();
    }
    // Qt's image code scales on the global pool, whose idle threads would
    // otherwise stay for their 30-second expiry; they are not the window's.
    QThreadPool::globalInstance()->waitForDone();
    // Polled, since a finished thread may take a moment to vanish from the count. Fewer than
    // before is fine too, as older threads may end meanwhile.
    EXPECT_TRUE(PumpUntil([&] { return ThreadCount() <= baseline; })) << ThreadCount() << " threads, " << baseline
                                                                      << " before";
}

TEST_F(LumbraDlgTest, SigtermClosesTheRunningWindowWithoutQuestions) {
    CLumbraDlg& window = Make();
    ScopedMessageBoxAnswers noQuestions;
    // Raised from within the modal loop. Unhandled, the signal would end the whole test process,
    // so getting past RunModal shows that the window took it as a request to close.
    QTimer::singleShot(0, &window, [] { raise(SIGTERM); });
    window.RunModal();
    EXPECT_TRUE(noQuestions.Questions().empty());
}

// A prompt's own loop runs inside the window's: the signal cancels it.
TEST_F(LumbraDlgTest, SigtermEndsTheWindowWhileAPasswordPromptWaits) {
    const QString path = WriteProtectedRecording("secret");
    CLumbraDlg& window = Make();
    // The prompt's one scripted step raises the signal while the prompt's loop is running inside
    // the window's.
    workspacetest::PromptScript script({[](CDlgPassword&) { raise(SIGTERM); }});
    QTimer::singleShot(0, &window, [&] { window.OpenByFileName(path); });
    window.RunModal();
    // The cancelled prompt is not taken for a wrong password, which would have brought it up
    // again.
    EXPECT_EQ(script.Shown(), 1);
}

}  // namespace
