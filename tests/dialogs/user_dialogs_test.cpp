// The user list, the user popup and the password page on the real user store
// as "admin" and as another user, in a private home.
#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>
#include <unistd.h>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "app/auth/password_record.h"
#include "app/oplog/sqlite_db.h"
#include "app/user_mgr.h"
#include "dialogs/dlg_modify_pwd.h"
#include "dialogs/dlg_user_info.h"
#include "dialogs/dlg_user_mgr.h"
#include "dialogs/user_entry_form.h"
#include "tests/app/app_test_home.h"
#include "tests/dialogs/user_store_reset.h"
#include "tests/support/scoped_message_box_answers.h"
#include "ui/skin/cx_text_button.h"

namespace {

// Runs the user list, user popup and password page through their own handlers, then checks the
// process-wide CUserMgr, the rows of the operation log and the questions asked. Each test begins
// with "admin" as the current user and no stored users, because TearDown forgets the users it
// leaves behind. A popup blocks the handler that opens it, so its answer is queued with
// AnswerPopup beforehand, and message boxes take theirs from a ScopedMessageBoxAnswers in scope.
class UserDialogsTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        SetPasswordIterationsForTesting(kMinPasswordIterations);
        // The settings file and the folder links have to be in place before LoadSettings and
        // LoadUsers run below.
        apptest::WriteFile(ProgramFile("Player.ini"), "[PASSWORD]\nADMIN_INITIAL=test-initial\n");
        for (const char* folder : {"Theme", "Language"})
            symlink((std::string(CORVANE_BIN_DIR "/") + folder).c_str(), ProgramFile(folder).c_str());
        LoadSettings();
        CUserMgr::Instance().LoadUsers();
        // Makes "admin" current without a login; no such user has been stored at this point.
        CUserMgr::Instance().SetCurrentUser(L"admin");
    }
    void TearDown() override {
        CSqliteDB::Release();
        // Has to run before AppTest::TearDown, while the home that holds these users is still
        // there.
        ForgetUsersOfThisHome();
        SetPasswordIterationsForTesting(0);
        AppTest::TearDown();
    }

    // Reduces each log row to its operation number and description, in the order the query returns
    // them, so that a test can compare the whole log at once.
    static std::vector<std::pair<int, std::wstring>> Rows() {
        std::vector<OperationLogEntry> rows;
        CSqliteDB::GetInstance()->QueryAllLogs(rows);
        std::vector<std::pair<int, std::wstring>> result;
        for (const OperationLogEntry& row : rows) result.emplace_back(row.operation, row.description);
        return result;
    }

    static QStringList Listed(const CDlgUserMgr& users) {
        QStringList names;
        for (int i = 0; i < users.List()->topLevelItemCount(); ++i)
            names << users.List()->topLevelItem(i)->text(0);
        return names;
    }

    // Answers the next user popup with the three texts; a popup that stays
    // open is cancelled.
    static void AnswerPopup(QString name, QString password, QString confirmation) {
        // The zero timer fires once an event loop runs, which is the popup's own loop inside OnAdd
        // or OnChange; call this helper before them. The texts are captured by value because the
        // helper has returned by then.
        QTimer::singleShot(0, [=] {
            auto* popup = dynamic_cast<CDlgUserInfo*>(QApplication::activeModalWidget());
            ASSERT_NE(popup, nullptr);
            // A disabled name field keeps the name it shows, so the name passed in is ignored; the
            // password change below passes "".
            if (popup->Form()->NameEdit()->isEnabled()) popup->Form()->NameEdit()->setText(name);
            popup->Form()->PasswordEdit()->setText(password);
            popup->Form()->ConfirmationEdit()->setText(confirmation);
            // OnOK leaves a refused popup visible. Closing it with IDCANCEL ends its modal loop,
            // without which the handler that opened it would not return.
            popup->OnOK();
            if (popup->isVisible()) popup->done(IDCANCEL);
        });
    }

    static void Grab(QWidget& window, const char* name) {
        // Pictures are written only when UI_GRAB_DIR is set; otherwise this does nothing.
        if (const char* folder = getenv("UI_GRAB_DIR")) window.grab().save(QString(folder) + "/" + name);
    }

    static void Select(CDlgUserMgr& users, const QString& name) {
        const auto items = users.List()->findItems(name, Qt::MatchExactly);
        // The name must match exactly one row. A failure here leaves this helper only, not the
        // test that called it.
        ASSERT_EQ(items.size(), 1);
        users.List()->setCurrentItem(items[0]);
    }
};

TEST_F(UserDialogsTest, AdminAddsChangesAndDeletesUsers) {
    CDlgUserMgr users;
    // With no stored users the list still shows one "admin" row; once anna is stored, that row is
    // gone.
    EXPECT_EQ(Listed(users), QStringList{"admin"});
    {
        testsupport::ScopedMessageBoxAnswers answers({IDOK});
        AnswerPopup("anna", "first", "first");
        users.OnAdd();
        EXPECT_EQ(answers.Questions().size(), 1u);  // saved
    }
    EXPECT_EQ(Listed(users), QStringList{"anna"});
    users.resize(340, 260);
    Grab(users, "user_list.png");
    {
        // Adding her again is refused without a word; her password stays.
        AnswerPopup("anna", "other", "other");
        users.OnAdd();
        EXPECT_TRUE(CUserMgr::Instance().CheckLogin(L"anna", L"first"));
    }
    {
        testsupport::ScopedMessageBoxAnswers answers({IDOK});
        Select(users, "anna");
        AnswerPopup("", "second", "second");
        users.OnChange();
        EXPECT_TRUE(CUserMgr::Instance().CheckLogin(L"anna", L"second"));
    }
    {
        // The logged-in user cannot be deleted; the others are asked for.
        ASSERT_TRUE(CUserMgr::Instance().AddUser(L"admin", L"own"));
        // AddUser went straight to the store, so the list must be refilled before "admin" can be
        // selected.
        users.FillList();
        Select(users, "admin");
        users.OnDelete();
        // Set up after the attempt on "admin", so both answers belong to anna: the first delete is
        // cancelled and keeps her, the second is confirmed and removes her.
        testsupport::ScopedMessageBoxAnswers answers({IDCANCEL, IDOK});
        Select(users, "anna");
        users.OnDelete();
        EXPECT_EQ(Listed(users), (QStringList{"admin", "anna"}));
        Select(users, "anna");
        users.OnDelete();
        EXPECT_EQ(Listed(users), QStringList{"admin"});
        ASSERT_EQ(answers.Questions().size(), 2u);
        EXPECT_EQ(answers.Questions()[0].text, CLanguage::GetString(20114));
        EXPECT_EQ(answers.Questions()[0].type, UINT(MB_OKCANCEL));
    }
    // Adding logs 7, changing the password 80 and deleting 8. The refused second add, the
    // cancelled delete and the direct AddUser call leave no row.
    EXPECT_EQ(Rows(), (std::vector<std::pair<int, std::wstring>>{{7, L"anna"}, {80, L"anna"}, {8, L"anna"}}));
    // No password text in the database or the logs.
    const std::string stored = apptest::ReadFile(Home() + "/.local/share/Player/data.db") + LogText();
    // Covers the password of the refused add and the one given directly to AddUser as well as the
    // two that anna really had.
    for (const char* secret : {"first", "second", "other", "own"})
        EXPECT_EQ(stored.find(secret), std::string::npos) << secret;
}

TEST_F(UserDialogsTest, ThePopupRefusesIncompleteEntries) {
    // Differing passwords give 20107 and a missing entry gives 20100. The last case is both, "a"
    // against "", and expects 20100, so the check for missing entries wins.
    const struct {
        const char* name;
        const char* password;
        const char* confirmation;
        int message;
    } cases[] = {{"anna", "a", "b", 20107}, {"", "a", "a", 20100}, {"anna", "", "", 20100},
                 {"anna", "a", "", 20100}};
    for (const auto& c : cases) {
        testsupport::ScopedMessageBoxAnswers answers({IDOK});
        CDlgUserInfo info;
        // Create opens the popup without a modal loop, so the test fills it and calls OnOK
        // directly, with no timer.
        ASSERT_TRUE(info.Create());
        info.Form()->NameEdit()->setText(c.name);
        info.Form()->PasswordEdit()->setText(c.password);
        info.Form()->ConfirmationEdit()->setText(c.confirmation);
        info.OnOK();
        ASSERT_EQ(answers.Questions().size(), 1u) << c.name << c.password << c.confirmation;
        EXPECT_EQ(answers.Questions()[0].text, CLanguage::GetString(c.message));
        EXPECT_NE(info.result(), IDOK);
    }
    EXPECT_TRUE(CUserMgr::Instance().GetUsers().empty());
    CDlgUserInfo info;
    ASSERT_TRUE(info.Create());
    Grab(info, "user_popup.png");
    for (QLineEdit* field : {info.Form()->NameEdit(), info.Form()->PasswordEdit(), info.Form()->ConfirmationEdit()}) {
        // Seventeen characters are typed into each field and sixteen stay.
        QTest::keyClicks(field, QString(17, 'x'));
        EXPECT_EQ(field->text().size(), 16);
    }
}

TEST_F(UserDialogsTest, OnlyAdminMayManageUsersOrSwitchTheLogin) {
    ASSERT_TRUE(CUserMgr::Instance().AddUser(L"bob", L"bobs"));
    CUserMgr::Instance().SetCurrentUser(L"bob");
    CDlgUserMgr users;
    for (CCxTextButton* button : {users.AddButton(), users.ChangeButton(), users.DeleteButton()})
        EXPECT_FALSE(button->isEnabled());
    Select(users, "bob");
    // The handlers are called directly, past the disabled buttons, so they must refuse by
    // themselves. No popup answer is queued, because none may open.
    users.OnAdd();
    users.OnChange();
    users.OnDelete();
    EXPECT_EQ(CUserMgr::Instance().GetUsers().size(), 1u);
    CDlgModifyPwd page;
    page.SetUserName("bob");
    // The page is never shown, so isVisible would be false either way; isHidden tells whether the
    // box itself was hidden.
    EXPECT_TRUE(page.LoginRequiredBox()->isHidden());

    // "admin": the switch alone first, then the password.
    CUserMgr::Instance().SetCurrentUser(L"admin");
    CDlgModifyPwd adminPage;
    adminPage.SetUserName("admin");
    EXPECT_FALSE(adminPage.LoginRequiredBox()->isHidden());
    Grab(adminPage, "password_page.png");
    adminPage.LoginRequiredBox()->setChecked(true);
    adminPage.Form()->PasswordEdit()->setText("newer");
    adminPage.Form()->ConfirmationEdit()->setText("newer");
    adminPage.OnOK();
    // The first OK stores only the changed switch: the passwords are filled in, yet no "admin"
    // user exists afterwards.
    EXPECT_TRUE(CUserMgr::Instance().IsLoginRequired());
    EXPECT_FALSE(CUserMgr::Instance().GetUsers().count(L"admin"));
    testsupport::ScopedMessageBoxAnswers answers({IDOK});
    // The switch now matches the stored state, so the second OK saves the password, creates
    // "admin" in the store and brings up the box answered above.
    adminPage.OnOK();
    EXPECT_TRUE(CUserMgr::Instance().CheckLogin(L"admin", L"newer"));
    // Only the password change is logged; neither the switch nor adding bob directly leaves a row.
    EXPECT_EQ(Rows(), (std::vector<std::pair<int, std::wstring>>{{80, L"admin"}}));
}

}  // namespace
