// The application's start-up and shutdown in this process: a recording main
// window, the rows of the operation log, the language, the login and the
// relaunch, each in a private home.
#include "program/lumbra_app.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <sys/stat.h>
#include <unistd.h>
#include <QTimer>
#include <QtTest/QTest>

#include "app/operation_log.h"
#include "app/alarm_type_mgr.h"
#include "app/auth/password_record.h"
#include "dialogs/dlg_login.h"
#include "ui/pickers/mru_combo_box.h"
#include "outside/zentho/include/avplay.h"
#include "app/oplog/sqlite_db.h"
#include "app/record_alarm_lang_mgr.h"
#include "app/record_color_mgr.h"
#include "foundation/helpers/temp_files.h"
#include "platform/core/folder_listing.h"
#include "platform/core/single_instance_lock.h"
#include "ui/skin/global_font.h"
#include "ui/skin/path_manager.h"
#include "app/recent_entry_list.h"
#include "app/user_mgr.h"
#include "tests/app/app_test_home.h"
#include "tests/support/scoped_message_box_answers.h"
#include "tests/support/wait_until.h"
#include "texts/marrowin_calls.h"

namespace {

// Calls made on the main window, in order.
struct WindowCalls {
    // Counts the windows built by the factory, so a test can tell that none was ever made.
    int made = 0;
    QStringList calls;
    // The operation codes in the log at the moment the window runs, which shows what was written
    // before it.
    std::vector<int> rowsAtRun;
    // Runs inside RunModal in place of a user's session. It is the only point at which a test can
    // look at the program while it is up.
    std::function<void()> duringRun;
};

class RecordingMainWindow : public IMainWindow {
public:
    explicit RecordingMainWindow(WindowCalls& calls) : calls_(calls) {}
    QWidget* Window() override { return &widget_; }
    void SetStartPaths(const QString& file, const QString& folder) override {
        calls_.calls << QStringLiteral("paths %1|%2").arg(file, folder);
    }
    // Returns at once instead of waiting for a user, so InitInstance comes back without anybody
    // closing a window. The log is read before the hook runs, so rows that the hook causes are not
    // counted.
    int RunModal() override {
        std::vector<OperationLogEntry> rows;
        CSqliteDB::GetInstance()->QueryAllLogs(rows);
        for (const OperationLogEntry& row : rows) calls_.rowsAtRun.push_back(row.operation);
        if (calls_.duringRun) calls_.duringRun();
        return 1;
    }
    void OnEscape() override { calls_.calls << "escape"; }
    // The test's edit window stands for the main window.
    bool HoldsWindow(const QWindow*) override { return true; }
    void OnKeyLeft() override { calls_.calls << "left"; }
    // The calls are noted under the key that should cause them and not under their own names, so
    // the key test can compare a key directly with its call.
    void StepForward() override { calls_.calls << "right"; }
    void StopPlay() override { calls_.calls << "up"; }
    void PlayPause() override { calls_.calls << "down"; }

private:
    WindowCalls& calls_;
    QWidget widget_;
};

// The factory and its windows keep a reference to the calls, so these have to be declared before
// the application and outlive it.
MainWindowFactory RecordingFactory(WindowCalls& calls) {
    return [&calls]() -> std::unique_ptr<IMainWindow> {
        ++calls.made;
        return std::make_unique<RecordingMainWindow>(calls);
    };
}

// A global, because the lambda that fills it captures nothing. It keeps the pointers as they were
// passed and copies no text.
std::vector<const wchar_t*> g_mapLanguages;

class LumbraAppTest : public apptest::AppTest {
protected:
    // The base class comes first, since the program folder has to be there before the ini file is
    // written, and the file before the users are loaded. The user manager is one object for the
    // whole process, so the login demand and the current user are put back to a known state for
    // each test.
    void SetUp() override {
        AppTest::SetUp();
        apptest::WriteFile(ProgramFile("Player.ini"), "[SYSTEM]\nAUTOCHK=0\n");
        CUserMgr::Instance().LoadUsers();
        CUserMgr::Instance().SetLoginRequired(false);
        CUserMgr::Instance().SetCurrentUser(L"");
        g_mapLanguages.clear();
    }
    // The database is closed while the test's home is still in place, so that no open log is
    // carried over into the next test.
    void TearDown() override {
        CSqliteDB::Release();
        CUserMgr::Instance().SetCurrentUser(L"");
        AppTest::TearDown();
    }

    static QStringList Arguments() { return {"/opt/player/CorvanePlayer", "/rec/CLIP.AVI"}; }

    // The codes of every row, the database closed afterwards.
    static std::vector<int> RowCodes() {
        // Called after the shutdown, so this opens the log again to read it; the release below
        // then closes what the reading opened.
        std::vector<OperationLogEntry> rows;
        CSqliteDB::GetInstance()->QueryAllLogs(rows);
        CSqliteDB::Release();
        std::vector<int> codes;
        for (const OperationLogEntry& row : rows) codes.push_back(row.operation);
        return codes;
    }
};

TEST_F(LumbraAppTest, TheMainWindowRunsBetweenTheLoginAndTheExitRows) {
    WindowCalls calls;
    {
        CLumbraApp app(RecordingFactory(calls), QString());
        // False is the result of a full, successful run too: the window has already run inside
        // this call, and no main window is left when it returns.
        EXPECT_FALSE(app.InitInstance(Arguments()));
        EXPECT_EQ(app.MainWindow(), nullptr);
        app.ExitInstance();
    }
    EXPECT_EQ(calls.made, 1);
    // The file comes from the second argument. No folder was given, so nothing follows the bar.
    EXPECT_EQ(calls.calls, QStringList{"paths /rec/CLIP.AVI|"});
    // While the window runs the log holds only the login row, code 1. The exit row, code 2, is
    // added by the shutdown and is found below.
    EXPECT_EQ(calls.rowsAtRun, std::vector<int>{1});
    std::vector<OperationLogEntry> rows;
    CSqliteDB::GetInstance()->QueryAllLogs(rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].username, L"admin");
    EXPECT_EQ(rows[0].description, GetHostDescription());
    EXPECT_EQ(rows[1].operation, 2);
    const std::string log = LogText();
    EXPECT_NE(log.find("CLumbraApp::InitInstance"), std::string::npos);
}

TEST_F(LumbraAppTest, TheEngineRunsOnlyWhileTheProgramDoes) {
    // The engine needs its reader module in the program folder of this test's home, so the built
    // one is linked there before the application starts.
    ASSERT_EQ(symlink(CORVANE_BIN_DIR "/avsrc_multi.so", ProgramFile("avsrc_multi.so").c_str()), 0);
    const char* recording = "/rec/A20241017-101500XXN1RR.264";
    PlayOpenParam param{};
    WindowCalls calls;
    // Neither result of the call, so the check fails as well if the hook never ran.
    int duringRun = -1;
    calls.duringRun = [&] { duringRun = AVPLAY_CheckFileName(recording, &param); };
    CLumbraApp app(RecordingFactory(calls), QString());
    app.InitInstance(Arguments());
    app.ExitInstance();
    EXPECT_EQ(duringRun, 0);
    // The same call with the same name now gives 1. The name has not changed, only the engine has
    // been shut down.
    EXPECT_EQ(AVPLAY_CheckFileName(recording, &param), 1);
}

// A killed run leaves its pictures in the scratch folder; the next start
// sweeps them unless another instance, whose pictures they may be, runs.
TEST_F(LumbraAppTest, TheFirstInstanceSweepsPicturesAKilledRunLeftBehind) {
    for (const bool another : {false, true}) {
        SCOPED_TRACE(another);
        const std::string folder = TempFolderPath();
        ASSERT_FALSE(folder.empty());
        const std::vector<std::string> stale = {folder + "pre1A2B.TMP.bmp", folder + "lum3C.TMP.bmp"};
        for (const std::string& path : stale) apptest::WriteFile(path, "BM");
        std::optional<core::SingleInstanceLock> other;
        // The lock has to bear the very name that the application uses, or the application would
        // take itself for the first instance. It is declared before the application and so is held
        // until that has gone.
        if (another) other.emplace("gPlayer_C60D1D93-DC72-4C6D-9B2C-AB50A5CF9886");
        WindowCalls calls;
        std::vector<bool> leftAtRun;
        // Looks during the run, after the start has had its chance to sweep and before the
        // shutdown could remove anything.
        calls.duringRun = [&] {
            for (const std::string& path : stale) leftAtRun.push_back(access(path.c_str(), F_OK) == 0);
        };
        CLumbraApp app(RecordingFactory(calls), QString());
        app.InitInstance(Arguments());
        app.ExitInstance();
        // Without another instance both entries are false, as the pictures are gone; with one both
        // are true.
        EXPECT_EQ(leftAtRun, std::vector<bool>(stale.size(), another));
    }
}

TEST_F(LumbraAppTest, WithoutAMainWindowBothRowsAreStillWritten) {
    {
        // An empty factory: there is no window to run, so the program goes straight from its start
        // to its end.
        CLumbraApp app(MainWindowFactory{}, QString());
        app.InitInstance(Arguments());
        app.ExitInstance();
    }
    EXPECT_EQ(RowCodes(), (std::vector<int>{1, 2}));
}

TEST_F(LumbraAppTest, TheCustomisedLanguageIsStoredAndToldToTheMap) {
    apptest::WriteFile(ProgramFile("custom.def"), "[custom]\nShowOnlyOneLanguage=1\nLanguage=4\n");
    // Starts from the library's own calls and replaces just the one of interest. The set is put in
    // place before the application is built, so the start-up already finds it.
    MarrowinCalls map = MarrowinCalls::Library();
    map.initLanguage = [](const wchar_t* name) {
        g_mapLanguages.push_back(name);
        return 0;
    };
    const ScopedMarrowinCalls scoped(map);
    CLumbraApp app(MainWindowFactory{}, QString());
    app.InitInstance(Arguments());
    EXPECT_EQ(CSetting::GetInstance()->GetLanguage(), 4);
    app.ExitInstance();
    // The map is told once, neither again at the shutdown nor for a default language first. Number
    // 4 of the custom file reaches it as the name "turkey".
    ASSERT_EQ(g_mapLanguages.size(), 1u);
    EXPECT_STREQ(g_mapLanguages[0], L"turkey");
}

// Every log file with its bytes.
std::map<std::string, std::string> LogFolder() {
    std::map<std::string, std::string> files;
    const std::string folder = core::StateDir() + "Log/";
    // A folder that cannot be listed counts as empty. The test below asserts that its first
    // listing is not empty, so a missing log cannot pass for a quiet one.
    for (const core::FolderEntry& entry :
         core::ListFolder(folder, "*").value_or(std::vector<core::FolderEntry>{}))
        files[entry.name] = apptest::ReadFile(folder + entry.name);
    return files;
}

TEST_F(LumbraAppTest, NothingLogsAfterTheShutdown) {
    // Held by pointer, so that the application can be destroyed at a chosen point, between the two
    // listings.
    auto app = std::make_unique<CLumbraApp>(MainWindowFactory{}, QString());
    app->InitInstance(Arguments());
    app->ExitInstance();
    const auto before = LogFolder();
    ASSERT_FALSE(before.empty());
    {
        // These objects are made after the shutdown and destroyed at the closing brace, after the
        // application itself. Both their constructors and their destructors therefore fall between
        // the listings, and the comparison of bytes would show even one line added to an existing
        // file.
        const CRecordAlarmLangMgr names;
        const CUserMgr users;
        const CGlobalFont font;
        const CPathManager paths;
        const CRecordColorMgr colours;
        const CAlarmTypeMgr types;
        app.reset();
    }
    EXPECT_EQ(LogFolder(), before);
}

TEST_F(LumbraAppTest, ACancelledLoginEndsWithoutAMainWindow) {
    ASSERT_TRUE(CUserMgr::Instance().SetLoginRequired(true));
    WindowCalls calls;
    // Has to be queued before the start, because InitInstance does not return while the login is
    // open. The timer fires once the dialog's own event loop runs.
    QTimer::singleShot(0, [] {
        if (QWidget* login = QApplication::activeModalWidget()) QTest::keyClick(login, Qt::Key_Escape);
    });
    {
        CLumbraApp app(RecordingFactory(calls), QString());
        app.InitInstance(Arguments());
        app.ExitInstance();
    }
    CUserMgr::Instance().SetLoginRequired(false);
    EXPECT_EQ(calls.made, 0);
    // The exit row is written even though nobody logged in; a login row, code 1, is not.
    EXPECT_EQ(RowCodes(), std::vector<int>{2});
}

TEST_F(LumbraAppTest, TheRightPasswordOpensTheMainWindow) {
    // Replaces the ini file from SetUp with one that also gives the admin's first password, which
    // the dialog is answered with below.
    apptest::WriteFile(ProgramFile("Player.ini"), "[SYSTEM]\nAUTOCHK=0\n[PASSWORD]\nADMIN_INITIAL=test-initial\n");
    // Takes the smallest count allowed, as deriving the password at full strength would only slow
    // the test.
    SetPasswordIterationsForTesting(kMinPasswordIterations);
    ASSERT_TRUE(CUserMgr::Instance().SetLoginRequired(true));
    WindowCalls calls;
    QTimer::singleShot(0, [] {
        // The cast makes sure that the open dialog is the login and not some other box, before its
        // fields are filled.
        auto* login = dynamic_cast<CDlgLogin*>(QApplication::activeModalWidget());
        ASSERT_NE(login, nullptr);
        login->UserCombo()->setEditText("admin");
        login->PasswordEdit()->setText("test-initial");
        login->OnOK();
    });
    {
        CLumbraApp app(RecordingFactory(calls), QString());
        app.InitInstance(Arguments());
        app.ExitInstance();
    }
    // The user manager lives on after this test, so the users and the login demand are cleared for
    // those that follow.
    for (const auto& user : CUserMgr::Instance().GetUsers()) CUserMgr::Instance().DeleteUser(user.first);
    CUserMgr::Instance().SetLoginRequired(false);
    SetPasswordIterationsForTesting(0);
    EXPECT_EQ(calls.made, 1);
    EXPECT_EQ(RowCodes(), (std::vector<int>{1, 2}));
}

TEST_F(LumbraAppTest, TheSilentLoginTakesTheMostRecentUser) {
    // With no list stored the name falls back to the admin's.
    EXPECT_EQ(RecentLoginName(), "admin");
    CRecentEntryList users(1, QStringLiteral("Player-User"), QStringLiteral("#%d"), 10);
    users.Add("bob");
    users.Add("anna");
    // RecentLoginName does not see this local list, only what has been stored, so the entries
    // count once they are written. The last one added is the most recent, hence "anna".
    ASSERT_TRUE(users.WriteList());
    EXPECT_EQ(RecentLoginName(), "anna");
}

// A line edit that records the keys that reach it.
class RecordingEdit : public QLineEdit {
public:
    QList<int> keys;

protected:
    // Notes the key and then passes it on, so the edit still works as usual; the cursor check
    // further down depends on that.
    void keyPressEvent(QKeyEvent* event) override {
        keys << event->key();
        QLineEdit::keyPressEvent(event);
    }
};

TEST_F(LumbraAppTest, KeysReachTheVideoPageWhateverHasTheFocus) {
    WindowCalls calls;
    RecordingEdit edit;
    // The checks run inside RunModal, because keys are only sent to the main window while there is
    // one.
    calls.duringRun = [&] {
        edit.setText("abc");
        edit.show();
        edit.activateWindow();
        edit.setFocus();
        // Fetched after show(), as a widget has no window handle before its native window exists.
        // Keys sent to the window go in ahead of the focused widget, so the application can act on
        // them first.
        QWindow* window = edit.windowHandle();
        ASSERT_NE(window, nullptr);
        // Plain arrows do both: they call the page and still reach the edit. Esc and F1 are kept
        // from the edit, and F1 calls nothing on the window. With Alt held, Left is no longer a
        // page key and goes to the edit alone.
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            QStringList calls;
            bool reachesEdit;
        } cases[] = {
            {Qt::Key_Left, Qt::NoModifier, {"left"}, true},
            {Qt::Key_Right, Qt::NoModifier, {"right"}, true},
            {Qt::Key_Up, Qt::NoModifier, {"up"}, true},
            {Qt::Key_Down, Qt::NoModifier, {"down"}, true},
            {Qt::Key_Escape, Qt::NoModifier, {"escape"}, false},
            {Qt::Key_F1, Qt::NoModifier, {}, false},
            {Qt::Key_Left, Qt::AltModifier, {}, true},
        };
        for (const auto& c : cases) {
            calls.calls.clear();
            edit.keys.clear();
            QTest::keyClick(window, c.key, c.modifiers);
            EXPECT_EQ(calls.calls, c.calls) << c.key;
            EXPECT_EQ(!edit.keys.isEmpty(), c.reachesEdit) << c.key;
        }
        // Shows that the edit acts on the key and does not merely receive it: from the end of
        // "abc" at 3 the cursor moves to 2.
        edit.setCursorPosition(3);
        QTest::keyClick(window, Qt::Key_Left);
        EXPECT_EQ(edit.cursorPosition(), 2);
        // A modal box above the main window keeps its own Esc.
        calls.calls.clear();
        testsupport::ScopedMessageBoxAnswers none;
        // With the handler emptied a real box opens, where otherwise a prepared answer would come
        // back and no Esc could be tried.
        SetMessageBoxHandler({});
        // Queued beforehand, since AppMessageBox blocks until the box is closed. Its Esc has to
        // end as IDCANCEL and must not be noted as a call on the main window.
        QTimer::singleShot(0, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
        });
        EXPECT_EQ(AppMessageBox("?", MB_OKCANCEL), IDCANCEL);
        EXPECT_TRUE(calls.calls.isEmpty());
        // An open menu keeps its Esc too: the menu closes, nothing is asked.
        QMenu menu;
        menu.addAction("Full screen");
        // popup() returns at once, unlike exec(), so the test can go on and send a key while the
        // menu is open.
        menu.popup(edit.mapToGlobal(QPoint(5, 5)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        // Sent to the edit's window and not to the menu, which is the harder case: the open menu
        // has to take the key even so.
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_FALSE(menu.isVisible());
        EXPECT_TRUE(calls.calls.isEmpty());
    };
    CLumbraApp app(RecordingFactory(calls), QString());
    app.InitInstance(Arguments());
    app.ExitInstance();
    // Without a main window the keys pass untouched.
    edit.keys.clear();
    // The application object still exists here, but its main window has gone. Esc, which was kept
    // from the edit during the run, now reaches it like any other key.
    QTest::keyClick(edit.windowHandle(), Qt::Key_Escape);
    QTest::keyClick(edit.windowHandle(), Qt::Key_Left);
    EXPECT_EQ(edit.keys, (QList<int>{Qt::Key_Escape, Qt::Key_Left}));
}

TEST_F(LumbraAppTest, ARestartRequestStartsTheProgramAgainOnce) {
    const std::string marker = Root() + "/started";
    const std::string probe = Root() + "/probe.sh";
    // The script adds a line with the number of its arguments at each start. "0" on a single line
    // thus shows one start without arguments, and a second start would add another line.
    apptest::WriteFile(probe, "#!/bin/sh\necho \"$#\" >> '" + marker + "'\n");
    ASSERT_EQ(chmod(probe.c_str(), 0700), 0);
    for (const bool restart : {false, true}) {
        std::remove(marker.c_str());
        // The second argument is the program to start again; the other tests leave it empty.
        CLumbraApp app(MainWindowFactory{}, QString::fromStdString(probe));
        app.InitInstance(Arguments());
        // Set between start and shutdown, because ExitInstance is what acts on it. The pass
        // without the flag comes first and shows that an ordinary exit starts nothing.
        if (restart) CSetting::GetInstance()->SetRestartFlag();
        app.ExitInstance();
        if (restart) {
            // The shell creates the file before its echo writes the line.
            ASSERT_TRUE(testsupport::WaitUntil([&] { return !apptest::ReadFile(marker).empty(); }));
            EXPECT_EQ(apptest::ReadFile(marker), "0\n");
        } else {
            EXPECT_FALSE(apptest::Exists(marker));
        }
    }
}

}  // namespace
