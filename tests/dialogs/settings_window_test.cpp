// The settings window on the real settings store, user store and operation
// log, in a private home: range checks, what a save stores, when a restart
// is asked for, the pages and keys, and the page's buttons.
#include "dialogs/dlg_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QtTest/QTest>
#include <unistd.h>

#include "app/auth/password_record.h"
#include "app/store/authz_content.h"
#include "dialogs/config_dlg.h"
#include "dialogs/dlg_modify_pwd.h"
#include "dialogs/dlg_user_mgr.h"
#include "dialogs/map_add_param.h"
#include "dialogs/user_entry_form.h"
#include "app/operation_code.h"
#include "app/oplog/sqlite_db.h"
#include "app/setting_keys.h"
#include "app/user_mgr.h"
#include "tests/app/app_test_home.h"
#include "tests/dialogs/user_store_reset.h"
#include "tests/support/scoped_message_box_answers.h"
#include "ui/skin/cx_button.h"
#include "ui/skin/cx_text_button.h"
#include "ui/skin/path_manager.h"

namespace {

// The engine calls are plain functions without state of their own, so they record into globals. A
// test that reads these lists must clear them first, as nothing else does.
std::vector<int> g_settingsDDraw;
std::vector<int> g_settingsVideo;
int RecordSettingsDDraw(int flag) {
    g_settingsDDraw.push_back(flag);
    return 0;
}
int RecordSettingsVideo(int flag) {
    g_settingsVideo.push_back(flag);
    return 0;
}

// What the window asked of the main window.
struct RecordedCalls {
    std::vector<int> cells;
    int closes = 0;
    int associations = 0;
    // The callbacks point at this object, so it must stay in place as long as a window can call
    // them. Without the association callback, the member stays empty, which is how a test shows a
    // window that cannot offer it.
    SettingsCalls Calls(bool withAssociation = true) {
        SettingsCalls calls;
        calls.setCells = [this](int index) { cells.push_back(index); };
        calls.closeMainWindow = [this] { ++closes; };
        if (withAssociation) calls.runFileAssociation = [this] { ++associations; };
        return calls;
    }
};

// Runs the window on real stores with known starting values and admin logged in. Open builds and
// shows a window, the small helpers reach into its system page, and Rows and Value read back what
// a save left in the log and in the file.
class SettingsWindowTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        SetPasswordIterationsForTesting(kMinPasswordIterations);
        for (const char* folder : {"Theme", "Language"})
            symlink((std::string(CORVANE_BIN_DIR "/") + folder).c_str(), ProgramFile(folder).c_str());
        // Known starting values, which must be on disk before LoadSettings. Later tests count on
        // them: the cell value 10, FIXGPS on and OSDLEFT 10, for example.
        apptest::WriteFile(ProgramFile("Player.ini"),
                           "[LANGUAGE]\nLANG=2\n[MAP]\nTYPE=0\nFIXGPS=1\nTRACKGPS=0\n"
                           "[VIDEO]\nWNDNUM=10\nRGB16=0\nWATERMARK=0\nMAXIFRAME=25\n"
                           "OSDLEFT=10\nOSDTOP=20\nOSDPOS=0\n[CONFIG]\nMONIPARAM=0\n"
                           "[PASSWORD]\nADMIN_INITIAL=test-initial\nKEY=7531975319753197531975319753197531975319\n");
        CSetting& setting = LoadSettings();
        // The language file is picked from the language setting just loaded, so this step cannot
        // come earlier. Message texts are compared with it in the tests.
        CLanguage::GetInstance()->SetLanguageFile(setting.GetLanguageFilePath(setting.GetLanguage()));
        CUserMgr::Instance().LoadUsers();
        // The pages depend on the user: the user list is shown to admin.
        CUserMgr::Instance().SetCurrentUser(L"admin");
    }
    void TearDown() override {
        // The window goes first, while the settings, the log and the users it works with still
        // exist.
        window.reset();
        CSqliteDB::Release();
        ForgetUsersOfThisHome();
        SetPasswordIterationsForTesting(0);
        AppTest::TearDown();
    }

    CDlgSettings& Open(SettingsCalls calls) {
        // Replaces an earlier window, which is destroyed once the new one is built. References to
        // the old window or its controls are invalid after this call.
        window = std::make_unique<CDlgSettings>(std::move(calls));
        EXPECT_TRUE(window->Create());
        window->show();
        window->activateWindow();
        // Focus and key checks need an active window, and activation arrives through the event
        // loop.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }
    CConfigDlg& Page() { return *window->SystemPage(); }
    // Goes through setText, which does not send textEdited; a page reading its fields at save time
    // sees the text all the same.
    void SetEdit(int id, const QString& text) { Page().Ctrl<QLineEdit>(id)->setText(text); }
    // Picks an item as a user does, so that the box tells its page.
    void Pick(int id, int index) {
        auto* box = Page().Ctrl<QComboBox>(id);
        box->setCurrentIndex(index);
        // Setting the index from code does not send activated, so the signal is sent by hand.
        emit box->activated(index);
    }

    // Only the operation codes, in the order the query returns them.
    static std::vector<int> Rows() {
        std::vector<OperationLogEntry> rows;
        CSqliteDB::GetInstance()->QueryAllLogs(rows);
        std::vector<int> codes;
        for (const OperationLogEntry& row : rows) codes.push_back(row.operation);
        return codes;
    }
    static int Count(const std::vector<int>& rows, int code) {
        return static_cast<int>(std::count(rows.begin(), rows.end(), code));
    }
    std::optional<std::wstring> Value(const wchar_t* section, const wchar_t* key) const {
        return Stored(section, key);
    }

    // Declared before the window, so it is destroyed after it and the callbacks never point at a
    // dead object.
    RecordedCalls recorded;
    std::unique_ptr<CDlgSettings> window;
};

TEST_F(SettingsWindowTest, OffsetsAndTheIFrameIntervalAreCheckedBeforeAnythingIsStored) {
    struct Case {
        int edit;
        const char* text;
        const char* message;  // the end of it; null when accepted
        int focused;          // the edit holding the focus after the message
    };
    // The accepted rows sit exactly on the limits and the refused ones a single step outside: 720
    // passes and 721 does not, 10 passes and 9 does not. A refused offset or a malformed number
    // takes the focus to its own edit. A refused interval leaves it where the test had put it, on
    // 1104.
    const Case cases[] = {
        {1041, "0", nullptr, 0},       {1041, "720", nullptr, 0},      {1042, "576", nullptr, 0},
        {1048, "10", nullptr, 0},      {1048, "250", nullptr, 0},
        {1041, "721", "between 0 and 720.", 1041}, {1043, "-1", "between 0 and 720.", 1043},
        {1042, "577", "between 0 and 576.", 1042}, {1062, "577", "between 0 and 576.", 1062},
        {1048, "9", "between 10 and 250.", 1104},  {1048, "251", "between 10 and 250.", 1104},
        {1056, "7x", "Please enter an integer.", 1056},
    };
    for (const Case& c : cases) {
        Open(recorded.Calls());
        // Gives the focus a known place that is none of the checked edits, so that a move to the
        // faulty field can be seen.
        Page().Ctrl<QComboBox>(1104)->setFocus();
        // The file and the number of log rows before the attempt. The count is taken anew for each
        // case because accepted cases add rows in the same home.
        const std::string before = apptest::ReadFile(SettingsFile());
        const int saves = Count(Rows(), kOpSettingsSaved);
        SetEdit(c.edit, QString::fromLatin1(c.text));
        // Accepted rows get no prepared answer, as they must not raise a message.
        testsupport::ScopedMessageBoxAnswers answers(c.message ? std::vector<int>{IDOK} : std::vector<int>{});
        window->OnOK();
        if (!c.message) {
            EXPECT_EQ(window->result(), IDOK) << c.text;
            EXPECT_EQ(Count(Rows(), kOpSettingsSaved), saves + 1) << c.text;
            continue;
        }
        ASSERT_EQ(answers.Questions().size(), 1u) << c.text;
        EXPECT_TRUE(answers.Questions()[0].text.endsWith(QString::fromLatin1(c.message)))
            << answers.Questions()[0].text.toStdString();
        // A refused save keeps the window open, with the input available for correction.
        EXPECT_TRUE(window->isVisible()) << c.text;
        EXPECT_EQ(QApplication::focusWidget(), Page().Control(c.focused)) << c.text;
        // Comparing the whole file also catches a partial save, in which the values ahead of the
        // bad one had already been written.
        EXPECT_EQ(apptest::ReadFile(SettingsFile()), before) << c.text;
        EXPECT_EQ(Count(Rows(), kOpSettingsSaved), saves) << c.text;
    }
    // The bounds are the language file's texts.
    EXPECT_TRUE(CLanguage::GetString(10628).startsWith("The left offset"));
}

TEST_F(SettingsWindowTest, ASaveStoresEveryValueAndAddOnValuesOnlyWithIt) {
    g_settingsDDraw.clear();
    g_settingsVideo.clear();
    // Puts recording functions in place of the engine's, so the test can see the values passed on
    // by a save.
    CSetting::SetEngineCalls(RecordSettingsDDraw, RecordSettingsVideo);
    Open(recorded.Calls());
    // Add-on values confirmed in the popup, then the window cancelled: nothing stored.
    QTimer::singleShot(0, [] {
        auto* addOn = dynamic_cast<CMApAddParam*>(QApplication::activeModalWidget());
        ASSERT_NE(addOn, nullptr);
        addOn->KeyEdit()->setText("never-kept");
        // The popup writes back only what a user edited, and setText does not count as that, so
        // the signal is sent by hand.
        emit addOn->KeyEdit()->textEdited("never-kept");
        addOn->OnOK();
    });
    Page().OnMapAddOn();
    window->OnCancel();
    EXPECT_EQ(window->result(), IDCANCEL);
    // OK in the popup hands its values to the window only. Since the window was cancelled, the key
    // never reached the file.
    EXPECT_EQ(Value(setting_key::kMap, setting_key::kMapKey), std::nullopt);

    Open(recorded.Calls());
    QTimer::singleShot(0, [] {
        auto* addOn = dynamic_cast<CMApAddParam*>(QApplication::activeModalWidget());
        ASSERT_NE(addOn, nullptr);
        addOn->KeyEdit()->setText("kept-key");
        emit addOn->KeyEdit()->textEdited("kept-key");
        addOn->OnOK();
    });
    Page().OnMapAddOn();
    for (int id : {1014, 1016, 1022, 1025, 1027, 1028, 1029}) Page().Ctrl<QCheckBox>(id)->setChecked(true);
    // The seeded file has this one on, so switching it off shows that a save stores cleared boxes
    // as well as ticked ones.
    Page().Ctrl<QCheckBox>(1015)->setChecked(false);
    // The eight offsets are all different, so two fields swapped on their way to the store would
    // show in the tuples below.
    const std::pair<int, const char*> edits[] = {{1041, "1"}, {1042, "2"}, {1043, "3"}, {1050, "4"},
                                                 {1055, "5"}, {1056, "6"}, {1061, "7"}, {1062, "8"},
                                                 {1048, "99"}};
    for (const auto& [id, text] : edits) SetEdit(id, text);
    for (int id : {1108, 1110, 1111, 1115}) Page().Ctrl<QComboBox>(id)->setCurrentIndex(1);
    // No answers are prepared, since nothing changed here calls for a message or a restart.
    testsupport::ScopedMessageBoxAnswers none;
    window->OnOK();
    EXPECT_EQ(window->result(), IDOK);
    EXPECT_EQ(Count(Rows(), kOpSettingsSaved), 1);
    // Only the last recorded value counts; earlier calls, from opening or loading, do not matter
    // here.
    EXPECT_EQ(g_settingsDDraw.back(), 1);
    EXPECT_EQ(g_settingsVideo.back(), 1);

    // Loaded anew, so the checks below see what was stored and not what the window last held.
    const CSetting& reread = LoadSettings();
    EXPECT_EQ(reread.GetRgb16(), 1);
    EXPECT_EQ(reread.GetWatermark(), 1);
    EXPECT_EQ(reread.GetTrackGps(), 1);
    EXPECT_EQ(reread.GetFixGps(), 0);
    EXPECT_EQ(std::tuple(reread.GetIoAlarmOsd(), reread.GetIoOsdLeft(), reread.GetIoOsdTop(), reread.GetIoOsdPos()),
              std::tuple(1, 1, 2, 1));
    EXPECT_EQ(std::tuple(reread.GetAccOsd(), reread.GetAccOsdLeft(), reread.GetAccOsdTop(), reread.GetAccOsdPos()),
              std::tuple(1, 3, 4, 1));
    EXPECT_EQ(std::tuple(reread.GetDriverOsd(), reread.GetDriverOsdLeft(), reread.GetDriverOsdTop(),
                         reread.GetDriverOsdPos()),
              std::tuple(1, 5, 6, 1));
    EXPECT_EQ(std::tuple(reread.GetShowGps(), reread.GetGpsOsdLeft(), reread.GetGpsOsdTop(), reread.GetGpsOsdPos()),
              std::tuple(1, 7, 8, 1));
    EXPECT_EQ(reread.GetMaxIFrame(), 99);
    // The cell box was not touched, so the seeded 10 must come through the save unchanged.
    EXPECT_EQ(reread.GetWndNum(), 10);
    EXPECT_EQ(reread.GetMapKey(), "kept-key");
    EXPECT_EQ(recorded.closes, 0);
}

TEST_F(SettingsWindowTest, OnlyALanguageMapTypeOrResolutionChangeAsksForARestart) {
    struct Case {
        const char* name;
        int box, index;
        std::vector<int> restartRows;  // rows 62 and 63 written
        bool restart;
    };
    // The second number is an index in the box, not the value stored. Index 1 of the map types is
    // stored as 3 and index 2 of the languages as 3. The resolution asks for a restart like those
    // two but writes neither of the rows 62 and 63.
    const Case cases[] = {
        {"cells", 1104, 1, {}, false},
        {"map type", 1114, 1, {63}, true},
        {"language", 1017, 2, {62}, true},
        {"resolution", 1141, 1, {}, true},
    };
    for (const Case& c : cases) {
        // Comparing addresses finds the first case, which already has the fixture's own SetUp. The
        // fixture's last TearDown pairs with the SetUp of the last case, so the calls stay
        // balanced.
        if (&c != cases) {  // each case on a fresh home with the seeded file
            TearDown();
            SetUp();
        }
        // Cleared only after the old window is gone. The object keeps its address, and the
        // callbacks of the next window are taken from it again.
        recorded = {};
        Open(recorded.Calls());
        // Ticked in every case so that the language case can show its rule: the box says on, yet 0
        // is stored.
        Page().Ctrl<QCheckBox>(1015)->setChecked(true);
        Pick(c.box, c.index);
        testsupport::ScopedMessageBoxAnswers answers(c.restart ? std::vector<int>{IDOK} : std::vector<int>{});
        window->OnOK();
        EXPECT_EQ(window->result(), IDOK) << c.name;
        const std::vector<int> rows = Rows();
        // Other operations, such as the save itself, are logged too, so the rows of interest are
        // picked out before comparing.
        std::vector<int> restartRows;
        for (int row : rows)
            if (row == 62 || row == 63) restartRows.push_back(row);
        EXPECT_EQ(restartRows, c.restartRows) << c.name;
        // The window does not end the program itself. It marks the restart as pending and asks the
        // main window to close, once.
        EXPECT_EQ(recorded.closes, c.restart ? 1 : 0) << c.name;
        EXPECT_EQ(CSetting::GetInstance()->IsRestartPending(), c.restart) << c.name;
        if (c.restart) {
            ASSERT_EQ(answers.Questions().size(), 1u) << c.name;
            EXPECT_EQ(answers.Questions()[0].text, CLanguage::GetString(10606));
        }
        if (c.box == 1104) {
            // The main window is told the index 1, while the file receives the number of cells
            // behind it, 20.
            EXPECT_EQ(recorded.cells, std::vector<int>{1});
            EXPECT_EQ(Value(setting_key::kVideo, setting_key::kWndNum), L"20");
        }
        if (c.box == 1114) EXPECT_EQ(Value(setting_key::kMap, setting_key::kType), L"3");
        if (c.box == 1017) {
            EXPECT_EQ(Value(setting_key::kLanguage, setting_key::kLang), L"3");
            EXPECT_EQ(Value(setting_key::kMap, setting_key::kFixGps), L"0");  // the language's rule overrides the box
        }
        if (c.box == 1141) EXPECT_EQ(Value(setting_key::kConfig, setting_key::kMoniParam), L"1");
    }
}

TEST_F(SettingsWindowTest, StoredValuesTheBoxesCannotShowSurviveASave) {
    CSetting& setting = *CSetting::GetInstance();
    // Map type 8, 40 cells, position 5 and resolution 7 have no matching entry in their boxes, so
    // the boxes open without a selection.
    setting.SetMapOptions(8, 0, 1);
    setting.SetWndNum(40);
    setting.SetIoOsdPos(10, 20, 5);
    setting.SetMoniParam(7);
    Open(recorded.Calls());
    // -1 means that nothing is selected. A save that stored this index, or a default for it, would
    // destroy the user's value.
    EXPECT_EQ(Page().Ctrl<QComboBox>(1114)->currentIndex(), -1);
    EXPECT_EQ(Page().Ctrl<QComboBox>(1104)->currentIndex(), -1);
    EXPECT_EQ(Page().Ctrl<QComboBox>(1108)->currentIndex(), -1);
    // One real change next to the odd values. OSDLEFT turning to 11 proves that the save ran, and
    // OSDPOS staying 5 that it left its neighbour alone.
    SetEdit(1041, "11");
    testsupport::ScopedMessageBoxAnswers none;
    window->OnOK();
    EXPECT_EQ(window->result(), IDOK);
    EXPECT_EQ(Value(setting_key::kMap, setting_key::kType), L"8");
    EXPECT_EQ(Value(setting_key::kVideo, setting_key::kWndNum), L"40");
    EXPECT_EQ(Value(setting_key::kVideo, L"OSDPOS"), L"5");
    EXPECT_EQ(Value(setting_key::kVideo, L"OSDLEFT"), L"11");
    EXPECT_EQ(Value(setting_key::kConfig, setting_key::kMoniParam), L"7");
    // An empty selection is not a change of map type or resolution, so no restart may follow from
    // it.
    EXPECT_FALSE(setting.IsRestartPending());
    EXPECT_EQ(recorded.closes, 0);
}

TEST_F(SettingsWindowTest, UnsafeLanguageTextsAreNeverReadAsFormats) {
    // A language file can be edited by anyone, so its text must not be handed to a printf-like
    // function, where %s and %n would touch memory.
    CLanguage::GetInstance()->WriteString("10628", "%s%n%d %d %x");
    Open(recorded.Calls());
    SetEdit(1041, "800");
    testsupport::ScopedMessageBoxAnswers answers({IDOK});
    window->OnOK();
    ASSERT_EQ(answers.Questions().size(), 1u);
    // The two %d take the limits 0 and 720 in turn; the other percent signs come out as plain
    // text.
    EXPECT_EQ(answers.Questions()[0].text, "%s%n0 720 %x");
}

TEST_F(SettingsWindowTest, PagesAreLaidOutFromTheClientRectangle) {
    // The pages keep 4 pixels at the sides and end 18 above the bottom: 600 - 8 = 592 wide and 700
    // - 53 - 18 = 629 high. The upper user page is fixed at 240 and the lower one takes the rest,
    // 629 - 240 = 389. In the small rectangle the rest is 329 - 240 = 89.
    const std::pair<QRect, SettingsLayout> cases[] = {
        {QRect(0, 0, 600, 700),
         {QRect(16, 30, 64, 22), QRect(82, 30, 64, 22), QRect(145, 51, 439, 1), QRect(4, 53, 592, 629),
          QRect(4, 53, 592, 240), QRect(4, 293, 592, 389)}},
        {QRect(0, 0, 300, 400),
         {QRect(16, 30, 64, 22), QRect(82, 30, 64, 22), QRect(145, 51, 139, 1), QRect(4, 53, 292, 329),
          QRect(4, 53, 292, 240), QRect(4, 293, 292, 89)}},
    };
    // The layout is computed from the rectangle alone, so no window has to be opened for it.
    for (const auto& [client, expected] : cases) EXPECT_EQ(CDlgSettings::LayoutPages(client), expected);
}

TEST_F(SettingsWindowTest, TheUserTabShowsWhatTheUserMaySee) {
    CUserMgr::Instance().AddUser(L"anna", L"pw-anna");
    for (const wchar_t* user : {L"admin", L"anna"}) {
        // The user is switched before the window is opened, since the pages are checked for the
        // user logged in at that time.
        CUserMgr::Instance().SetCurrentUser(user);
        Open(recorded.Calls());
        EXPECT_TRUE(Page().isVisible());
        window->UserTab()->click();
        EXPECT_FALSE(Page().isVisible());
        EXPECT_TRUE(window->PasswordPage()->isVisible());
        // Both users get the password page; the list of users is kept for admin.
        EXPECT_EQ(window->UserListPage()->isVisible(), std::wstring(user) == L"admin");
        if (std::wstring(user) == L"admin" && getenv("UI_GRAB_DIR"))
            window->grab().save(QString(getenv("UI_GRAB_DIR")) + "/settings_user.png");
        window->SystemTab()->click();
        EXPECT_FALSE(window->PasswordPage()->isVisible());
        EXPECT_FALSE(window->UserListPage()->isVisible());
        // Closes this user's window before the next one logs in.
        window.reset();
    }
}

TEST_F(SettingsWindowTest, EnterSavesOnlyFromTheSystemPageAndEscCancels) {
    Open(recorded.Calls());
    if (const char* folder = getenv("UI_GRAB_DIR")) window->grab().save(QString(folder) + "/settings_system.png");
    window->UserTab()->click();
    QWidget* passwordEdit = window->PasswordPage()->Form()->PasswordEdit();
    passwordEdit->setFocus();
    // Return in a user page must neither close the window nor save the settings hidden behind the
    // tab.
    QTest::keyClick(passwordEdit, Qt::Key_Return);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Count(Rows(), kOpSettingsSaved), 0);
    // Esc in a user page closes the window; the page itself stays shown.
    QTest::keyClick(passwordEdit, Qt::Key_Escape);
    EXPECT_EQ(window->result(), IDCANCEL);
    // isVisible would be false for any child now that the window is closed. isVisibleTo tells
    // whether the page itself had been hidden, which Esc must not do on its own.
    EXPECT_TRUE(window->PasswordPage()->isVisibleTo(window.get()));

    Open(recorded.Calls());
    Page().Ctrl<QLineEdit>(1041)->setFocus();
    QTest::keyClick(Page().Ctrl<QLineEdit>(1041), Qt::Key_Return);
    EXPECT_EQ(window->result(), IDOK);
    // The one save so far, which the cancelled windows below must not add to.
    EXPECT_EQ(Count(Rows(), kOpSettingsSaved), 1);

    Open(recorded.Calls());
    Page().Ctrl<CCxTextButton>(IDCANCEL)->click();
    EXPECT_EQ(window->result(), IDCANCEL);
    Open(recorded.Calls());
    window->reject();  // the title strip's exit button
    EXPECT_EQ(window->result(), IDCANCEL);
    EXPECT_EQ(Count(Rows(), kOpSettingsSaved), 1);
}

TEST_F(SettingsWindowTest, TheWindowShowsTheThemesTabImages) {
    Open(recorded.Calls());
    const QImage tab = window->SystemTab()->grab().toImage();
    const QImage picture(CPathManager::Instance().GetCommonFolder() + "uinbut_terminal_monitor_over.jpg");
    // A missing theme picture would make the comparisons below meaningless, so the test stops
    // here.
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(tab.size(), picture.size());
    // A point near the corner, to compare the face of the button with its picture.
    EXPECT_EQ(QColor(tab.pixel(2, 2)), QColor(picture.pixel(2, 2)));  // selected: the pressed face
}

TEST_F(SettingsWindowTest, ThePagesButtonsFollowWhatIsThere) {
    Open(recorded.Calls());
    // Nothing is saved in a fresh home, so there is nothing for this button to clear.
    EXPECT_FALSE(Page().Control(1097)->isEnabled());
    window.reset();

    SavedPasswordEntry entry{};
    entry.fill('p');
    CSetting::GetInstance()->AddSavedPassword(entry);
    // Opened again after the entry was added, so that the button's state is set from what is
    // stored now.
    Open(recorded.Calls());
    ASSERT_TRUE(Page().Control(1097)->isEnabled());
    EXPECT_EQ(apptest::ReadFile(UserFile("authz.dat")).size(), kAuthzContentSize);
    Page().Ctrl<CCxTextButton>(1097)->click();
    // The button goes off as soon as it has done its work, without the window being reopened.
    EXPECT_FALSE(Page().Control(1097)->isEnabled());
    EXPECT_EQ(CSetting::GetInstance()->HasSavedPassword(), 0);
    // Clearing cuts the file back to its header and does not delete it.
    EXPECT_EQ(apptest::ReadFile(UserFile("authz.dat")).size(), kAuthzHeaderSize);

    Page().Ctrl<CCxTextButton>(1189)->click();
    EXPECT_EQ(recorded.associations, 1);
    EXPECT_EQ(Count(Rows(), kOpAssociationButton), 1);
    // Without the callback the button must do nothing, and must not log an operation that never
    // took place; the count stays at 1.
    Open(recorded.Calls(false));
    Page().Ctrl<CCxTextButton>(1189)->click();
    EXPECT_EQ(Count(Rows(), kOpAssociationButton), 1);
    EXPECT_FALSE(Page().Control(1247)->isVisibleTo(&Page()));
    EXPECT_FALSE(Page().Control(1049)->isVisibleTo(&Page()));
    // The field is hidden but still filled, with the processor count of the settings.
    EXPECT_EQ(Page().Ctrl<QLineEdit>(1049)->text().toInt(), CSetting::GetInstance()->GetProcessorCount());

    bool listed = false;
    // Runs inside the modal loop that OnUserManager starts below. Ending the dialog here is what
    // lets that call return; the flag is kept so that the check can be made after it.
    QTimer::singleShot(0, [&listed] {
        auto* users = dynamic_cast<CDlgUserMgr*>(QApplication::activeModalWidget());
        listed = users != nullptr;
        if (users) users->done(0);
    });
    Page().OnUserManager();
    EXPECT_TRUE(listed);
    window.reset();

    apptest::WriteFile(ProgramFile("custom.def"), "[custom]\nShowOnlyOneLanguage=1\n");
    // The definitions are a process-wide object, so it is dropped and loaded again to take in the
    // file just written. The window is opened only after that.
    CCustomDef::Release();
    CCustomDef::GetInstance()->Load();
    Open(recorded.Calls());
    // With a single language allowed, the language box offers no choice and is closed.
    EXPECT_FALSE(Page().Control(1017)->isEnabled());
}

}  // namespace
