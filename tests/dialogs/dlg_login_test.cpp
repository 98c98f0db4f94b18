// The login window on the real user store (real password records) in a
// private home.
#include "dialogs/dlg_login.h"

#include <QDir>
#include <QLineEdit>
#include <unistd.h>

#include "app/auth/password_record.h"
#include "app/oplog/sqlite_db.h"
#include "app/user_mgr.h"
#include "tests/app/app_test_home.h"
#include "tests/dialogs/user_store_reset.h"
#include "tests/support/scoped_message_box_answers.h"
#include "ui/pickers/mru_combo_box.h"

namespace {

// Written into the program file by SetUp and typed by the tests, so both must use this one
// constant.
constexpr char kInitial[] = "test-initial";

class DlgLoginTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The lowest permitted count keeps the password hashing short; TearDown takes the override
        // back.
        SetPasswordIterationsForTesting(kMinPasswordIterations);
        // Must be on disk before LoadSettings reads the program file.
        apptest::WriteFile(ProgramFile("Player.ini"),
                           std::string("[PASSWORD]\nADMIN_INITIAL=") + kInitial + "\n");
        LoadSettings();
        CUserMgr::Instance().LoadUsers();
        // The user manager is shared by the whole process. Clearing the current user lets a test
        // tell a login of its own from one left behind.
        CUserMgr::Instance().SetCurrentUser(L"");
    }
    // The log database and the user list are process-wide and tied to this home, so they are let
    // go before the base class finishes. The next test would otherwise meet the old users.
    void TearDown() override {
        CSqliteDB::Release();
        ForgetUsersOfThisHome();
        SetPasswordIterationsForTesting(0);
        AppTest::TearDown();
    }

    static std::vector<OperationLogEntry> Rows() {
        std::vector<OperationLogEntry> rows;
        CSqliteDB::GetInstance()->QueryAllLogs(rows);
        return rows;
    }

    // Confirms `name` and `password`; the answer of the window.
    static int Confirm(CDlgLogin& login, const QString& name, const QString& password) {
        login.UserCombo()->setEditText(name);
        // The handler is called directly, without a click or an event loop, so the result can be
        // read as soon as it returns.
        login.PasswordEdit()->setText(password);
        login.OnOK();
        return login.result();
    }
};

TEST_F(DlgLoginTest, WrongPairsAreRefusedAndLeaveNoTrace) {
    // The last two rows use the correct password: an empty name is refused, and names are
    // case-sensitive, so "Admin" is not "admin".
    const struct {
        const char* name;
        const char* password;
    } cases[] = {{"admin", "wrong"}, {"admin", "wrong again"}, {"admin", "third"},
                 {"", kInitial}, {"Admin", kInitial}};
    for (const auto& c : cases) {
        testsupport::ScopedMessageBoxAnswers answers({IDOK});
        CDlgLogin login;
        EXPECT_NE(Confirm(login, c.name, c.password), IDOK) << c.name << " " << c.password;
        ASSERT_EQ(answers.Questions().size(), 1u);
        // The message is the same for a wrong name and a wrong password, so it does not give away
        // which of the two was wrong.
        EXPECT_EQ(answers.Questions()[0].text, CLanguage::GetString(20100));
        EXPECT_EQ(login.UserCombo()->currentText(), c.name);
    }
    // A refused attempt must leave no log row, no current user and, as a new window shows, no
    // remembered name.
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(CUserMgr::Instance().GetCurrentUserName().empty());
    CDlgLogin again;
    EXPECT_EQ(again.UserCombo()->count(), 0);
}

TEST_F(DlgLoginTest, TheInitialPasswordLogsAdminInUntilItHasItsOwn) {
    {
        CDlgLogin login;
        EXPECT_EQ(Confirm(login, "admin", kInitial), IDOK);
    }
    std::wstring record;
    EXPECT_TRUE(CUserMgr::Instance().ReadUserPassword(L"admin", record));
    EXPECT_EQ(CUserMgr::Instance().GetCurrentUserName(), L"admin");
    const std::vector<OperationLogEntry> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].operation, 1);
    CDlgLogin next;
    // ASSERT, because the next line reads the first item and needs it to exist.
    ASSERT_GE(next.UserCombo()->count(), 1);
    EXPECT_EQ(next.UserCombo()->itemText(0), "admin");

    // Gives admin a password of its own, which must end the use of the initial one. The window
    // tried next was built before this change, so it has to check against the current users and
    // not against a state taken at its creation.
    ASSERT_TRUE(CUserMgr::Instance().AddUser(L"admin", L"own secret"));
    testsupport::ScopedMessageBoxAnswers answers({IDOK});
    EXPECT_NE(Confirm(next, "admin", kInitial), IDOK);
    CDlgLogin last;
    EXPECT_EQ(Confirm(last, "admin", "own secret"), IDOK);
}

TEST_F(DlgLoginTest, TheExtendedBackgroundWinsAndTheTitleDefaults) {
    const QString theme = apptest::Q(Root() + "/Theme/");
    QDir().mkpath(theme);
    // Empty files are enough, because the choice depends on the names present and not on a
    // readable picture.
    apptest::WriteFile((theme + "login_bg.png").toStdString(), "");
    EXPECT_EQ(CDlgLogin::ChooseBackground(theme), theme + "login_bg.png");
    apptest::WriteFile((theme + "login_bg_ex.png").toStdString(), "");
    EXPECT_EQ(CDlgLogin::ChooseBackground(theme), theme + "login_bg_ex.png");
    CDlgLogin login;
    EXPECT_EQ(login.windowTitle(), "TarvikPlayer");
    EXPECT_EQ(login.PasswordEdit()->maxLength(), 128);
}

}  // namespace

namespace {

TEST_F(DlgLoginTest, TheWindowTakesThePictureSizeAtTheCorner) {
    for (const char* folder : {"Theme", "Language"})
        ASSERT_EQ(symlink((std::string(CORVANE_BIN_DIR "/") + folder).c_str(), ProgramFile(folder).c_str()), 0);
    // SetUp loaded the settings before the links existed, so they are loaded again now that theme
    // and language can be found.
    LoadSettings();
    CDlgLogin login;
    EXPECT_TRUE(login.BackgroundPath().endsWith("/Theme/login_bg_ex.png"));
    EXPECT_EQ(login.pos(), QPoint(0, 0));
    // The size must come from the background picture, so a new picture of another size changes
    // this number.
    EXPECT_EQ(login.size(), QSize(460, 280));
    const QImage picture = login.grab().toImage();
    // The accent band of the extended picture sits under the top edge.
    EXPECT_GT(QColor(picture.pixel(230, 3)).blue(), QColor(picture.pixel(230, 100)).blue());
    if (const char* folder = getenv("UI_GRAB_DIR")) picture.save(QString(folder) + "/login.png");
}

}  // namespace
