// The user store on the test's own key store, with the initial password of
// the built-in account set by each test.
#include "app/user_mgr.h"

#include <cstdio>

#include "app/auth/password_record.h"
#include "platform/gui/key_store.h"
#include "tests/app/app_test_home.h"

namespace {

// Each value under this key is one user, with the name as value name and the password record as
// data. The login switch sits in the subkey Auth, so it cannot be taken for a user.
constexpr char kUsersKey[] = "Software\\KESTRAV";
constexpr char kAuthKey[] = "Software\\KESTRAV\\Auth";
constexpr wchar_t kInitial[] = L"test-initial";

// The store takes narrow strings and CUserMgr wide ones; names and passwords pass through here
// before a test compares the two sides.
std::string Utf8(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }

class UserMgrTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Logins against hashed records repeat the key derivation, and these tests make many of
        // them, so the lowest count keeps them quick. It is set through a free function, not on
        // the fixture, which is why TearDown has to pass 0 again.
        SetPasswordIterationsForTesting(kMinPasswordIterations);
    }
    void TearDown() override {
        SetPasswordIterationsForTesting(0);
        AppTest::TearDown();
    }

    // Settings whose PASSWORD section holds `lines` after the section header.
    void LoadSettingsWith(const std::string& lines) {
        // A test may call this several times. The settings file goes first so that values from an
        // earlier round cannot stand in for the Player.ini written next.
        std::remove(SettingsFile().c_str());
        apptest::WriteFile(ProgramFile("Player.ini"), "[PASSWORD]\n" + lines);
        LoadSettings();
    }
    void LoadSettingsWithInitial() { LoadSettingsWith("ADMIN_INITIAL=" + Utf8(kInitial) + "\n"); }

    // Writes the record as it stands, past CUserMgr, which is how plain and corrupt records get
    // into the store. The key is created first because the cases delete the whole tree between
    // rounds.
    static void Store(const std::string& name, const std::string& record) {
        ASSERT_TRUE(gui::CreateKey(kUsersKey));
        ASSERT_TRUE(gui::SetStringValue(kUsersKey, name, record));
    }
    static std::optional<std::string> Stored(const std::string& name) {
        return gui::QueryStringValue(kUsersKey, name);
    }
};

// Each case fills the store, logs in through a new manager, checks what the store then holds for
// the name, and repeats the login with a second manager. The repeat shows that a record rewritten
// by the first login still gives the same answer.
TEST_F(UserMgrTest, LoginsAnswerForEveryKindOfRecord) {
    const std::string ownAdmin = *MakePasswordRecord("own secret");
    // Begins like a hashed record but does not parse as one. Were it treated as plain text
    // instead, typing the record itself would log anna in.
    const std::string corrupt = "$pbkdf2-sha256$1000$zz$00";
    // Hashed covers two ways to get there: a first login with the initial password, which creates
    // the record, and a login against a plain record, which replaces it. Both happen only after
    // the password was accepted.
    enum class After { Unchanged, Hashed, Absent };
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> store;
        std::wstring name, password;
        bool accepted;
        After after;  // what the store holds for `name` afterwards
    } cases[] = {
        {"empty store, the initial password", {}, L"admin", kInitial, true, After::Hashed},
        {"names are case-sensitive", {}, L"Admin", kInitial, false, After::Absent},
        {"an empty password is never the initial one", {}, L"admin", L"", false, After::Absent},
        {"a wrong password", {}, L"admin", L"test-Initial", false, After::Absent},
        {"no other name is built in", {}, L"anna", kInitial, false, After::Absent},
        {"admin's own record wins",
         {{"admin", ownAdmin}},
         L"admin",
         kInitial,
         false,
         After::Unchanged},
        {"admin's own password",
         {{"admin", ownAdmin}},
         L"admin",
         L"own secret",
         true,
         After::Unchanged},
        {"a plain record from an earlier version",
         {{"anna", "plain1"}},
         L"anna",
         L"plain1",
         true,
         After::Hashed},
        {"a plain record compares exactly",
         {{"anna", "plain1"}},
         L"anna",
         L"Plain1",
         false,
         After::Unchanged},
        {"a corrupt hashed record refuses its own text",
         {{"anna", corrupt}},
         L"anna",
         QString::fromStdString(corrupt).toStdWString(),
         false,
         After::Unchanged},
        {"a corrupt hashed record refuses an empty password",
         {{"anna", corrupt}},
         L"anna",
         L"",
         false,
         After::Unchanged},
    };
    LoadSettingsWithInitial();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the users of the case before. The settings loaded above stay in force, so the
        // initial password is the same in each round.
        gui::DeleteKeyTree(kUsersKey);
        for (const auto& [name, record] : c.store) Store(name, record);
        // Has to be read before the login, since CheckLogin may itself rewrite the record.
        const std::optional<std::string> before = Stored(Utf8(c.name));

        CUserMgr users;
        EXPECT_EQ(users.CheckLogin(c.name, c.password), c.accepted);
        const std::optional<std::string> after = Stored(Utf8(c.name));
        switch (c.after) {
            case After::Unchanged:
                EXPECT_EQ(after, before);
                break;
            case After::Hashed:
                // ASSERT rather than EXPECT, because the next lines dereference the value.
                ASSERT_TRUE(after);
                EXPECT_TRUE(IsHashedRecord(*after));
                // The new record must verify against the password that was typed: "plain1" for
                // anna, the initial password for admin.
                EXPECT_TRUE(VerifyPasswordRecord(Utf8(c.password), *after));
                // The manager's own map has to follow the store; a plain text left in memory would
                // show here.
                EXPECT_EQ(users.GetUsers().at(c.name),
                          QString::fromStdString(*after).toStdWString());
                break;
            case After::Absent:
                EXPECT_FALSE(after);
                // A refused login must not add the name to the map either, so "Admin" or "anna"
                // does not turn into a user by trying.
                EXPECT_EQ(users.GetUsers().count(c.name), 0u);
                break;
        }
        // The store and a fresh manager agree.
        EXPECT_EQ(CUserMgr().CheckLogin(c.name, c.password), c.accepted);
    }
}

TEST_F(UserMgrTest, AnAdminWithItsOwnPasswordRefusesTheInitialOneAfterARestart) {
    LoadSettingsWithInitial();
    {
        CUserMgr users;
        // This first login already stores a hashed record of the initial password; AddUser then
        // replaces it. Leaving the block ends the manager, so the next one has just the store to
        // go by.
        ASSERT_TRUE(users.CheckLogin(L"admin", kInitial));
        ASSERT_TRUE(users.AddUser(L"admin", L"changed"));
    }
    CUserMgr users;
    EXPECT_FALSE(users.CheckLogin(L"admin", kInitial));
    EXPECT_TRUE(users.CheckLogin(L"admin", L"changed"));
    // Deleting the record brings the initial password back.
    ASSERT_TRUE(users.DeleteUser(L"admin"));
    // The same manager answers, so the deletion has to reach its map as well as the store.
    EXPECT_TRUE(users.CheckLogin(L"admin", kInitial));
}

TEST_F(UserMgrTest, WithoutTheSettingNoPasswordLogsTheBuiltInAccountIn) {
    // Three ways of having no initial password: no such key, an empty value, and a value of
    // blanks.
    for (const std::string lines : {"", "ADMIN_INITIAL=\n", "ADMIN_INITIAL=  \n"}) {
        SCOPED_TRACE(lines);
        LoadSettingsWith(lines);
        CUserMgr users;
        // Tries what a careless comparison with an empty or blank setting could let in, then the
        // account's own name and the password that the other tests configure.
        for (const wchar_t* password : {L"", L" ", L"admin", kInitial})
            EXPECT_FALSE(users.CheckLogin(L"admin", password))
                << QString::fromWCharArray(password).toStdString();
        // Nothing may be stored after a refusal, or a later login could be checked against that
        // record.
        EXPECT_FALSE(Stored("admin"));
    }
}

TEST_F(UserMgrTest, TheDeliveredSettingsLogTheBuiltInAccountIn) {
    const std::string delivered = std::string(CORVANE_SOURCE_DIR) + "/resources/Player.ini";
    const std::optional<std::wstring> initial =
        core::ReadProfileString(delivered, L"PASSWORD", L"ADMIN_INITIAL");
    ASSERT_TRUE(initial);
    apptest::WriteFile(ProgramFile("Player.ini"), apptest::ReadFile(delivered));
    LoadSettings();
    // The password comes from the delivered file itself, so the file can change its value without
    // a change here.
    EXPECT_TRUE(CUserMgr().CheckLogin(L"admin", *initial));
}

TEST_F(UserMgrTest, TheLoginSwitchIsOnOnlyForTheFourBytesOfOne) {
    // An empty `bytes` leaves the value out altogether; the other rows are written byte for byte.
    const struct {
        const char* what;
        std::optional<std::vector<uint8_t>> bytes;
        bool on;
    } cases[] = {
        {"1", std::vector<uint8_t>{1, 0, 0, 0}, true},
        {"0", std::vector<uint8_t>{0, 0, 0, 0}, false},
        {"2", std::vector<uint8_t>{2, 0, 0, 0}, false},
        {"1 big-endian", std::vector<uint8_t>{0, 0, 0, 1}, false},
        {"three bytes", std::vector<uint8_t>{1, 0, 0}, false},
        {"five bytes", std::vector<uint8_t>{1, 0, 0, 0, 0}, false},
        {"missing", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the value of the case before; without this the "missing" row would find the five
        // bytes of its predecessor.
        gui::DeleteKeyTree(kAuthKey);
        if (c.bytes) {
            ASSERT_TRUE(gui::CreateKey(kAuthKey));
            // The type is the same in each row, so the answers differ by content alone. Five bytes
            // that begin with the right four are still off: the length counts too.
            ASSERT_TRUE(gui::SetValue(kAuthKey, "Authentication", REG_SZ, *c.bytes));
        }
        EXPECT_EQ(CUserMgr().IsLoginRequired(), c.on);
    }

    CUserMgr users;
    gui::DeleteKeyTree(kUsersKey);
    // On comes first, so the second round shows that switching off overwrites a stored 1 and does
    // not merely leave a default in place.
    for (bool on : {true, false}) {
        ASSERT_TRUE(users.SetLoginRequired(on));
        const auto value = gui::QueryValue(kAuthKey, "Authentication");
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type, REG_SZ);
        EXPECT_EQ(value->bytes, (std::vector<uint8_t>{static_cast<uint8_t>(on), 0, 0, 0}));
        EXPECT_EQ(users.IsLoginRequired(), on);
    }
    // The switch is a subkey's value, never a user.
    EXPECT_TRUE(CUserMgr().GetUsers().empty());
}

TEST_F(UserMgrTest, AChangedPasswordWorksAtOnceAndAfterAReload) {
    LoadSettingsWithInitial();
    CUserMgr users;
    ASSERT_TRUE(users.AddUser(L"anna", L"first"));
    // Adding a name that exists replaces its record; this is how a password is changed.
    ASSERT_TRUE(users.AddUser(L"anna", L"second"));
    EXPECT_TRUE(users.CheckLogin(L"anna", L"second"));
    EXPECT_FALSE(users.CheckLogin(L"anna", L"first"));
    CUserMgr reloaded;
    EXPECT_TRUE(reloaded.CheckLogin(L"anna", L"second"));
    EXPECT_FALSE(reloaded.CheckLogin(L"anna", L"first"));

    // Two records of one password differ.
    ASSERT_TRUE(users.AddUser(L"bob", L"second"));
    EXPECT_NE(*Stored("anna"), *Stored("bob"));
}

TEST_F(UserMgrTest, AFailedStoreWriteChangesNothing) {
    LoadSettingsWithInitial();
    CUserMgr users;
    ASSERT_TRUE(users.AddUser(L"anna", L"first"));
    // The store's folder becomes a regular file.
    const std::string storeFolder = Home() + "/.config/KESTRAV";
    // With a regular file where the folder was, writes to the store fail from here on, while
    // `users` still holds anna in memory.
    ASSERT_TRUE(testsupport::RemoveTree(storeFolder));
    apptest::WriteFile(storeFolder, "no folder");

    EXPECT_FALSE(users.AddUser(L"anna", L"second"));
    EXPECT_FALSE(users.AddUser(L"bob", L"pw"));
    // The failed change must leave the map as it was: an updated map would accept "second" now and
    // lose it at the next start.
    EXPECT_TRUE(users.CheckLogin(L"anna", L"first"));
    EXPECT_FALSE(users.CheckLogin(L"anna", L"second"));
    EXPECT_EQ(users.GetUsers().count(L"bob"), 0u);
    // The built-in login still answers as designed; nothing is kept of it.
    EXPECT_TRUE(users.CheckLogin(L"admin", kInitial));
    // On a working store the same login would have kept a hashed record; here the failed write
    // keeps admin out of the map too.
    EXPECT_EQ(users.GetUsers().count(L"admin"), 0u);
    EXPECT_FALSE(users.DeleteUser(L"anna"));
    EXPECT_EQ(users.GetUsers().count(L"anna"), 1u);
    EXPECT_EQ(apptest::ReadFile(storeFolder), "no folder");
}

TEST_F(UserMgrTest, DeletingAMissingUserChangesNothing) {
    CUserMgr users;
    ASSERT_TRUE(users.AddUser(L"anna", L"pw"));
    const CUserMgr::UserMap before = users.GetUsers();
    EXPECT_FALSE(users.DeleteUser(L"bob"));
    // Differs from the stored name in the first letter's case alone, so a lookup that ignores case
    // would delete anna.
    EXPECT_FALSE(users.DeleteUser(L"Anna"));
    EXPECT_EQ(users.GetUsers(), before);
    EXPECT_TRUE(users.DeleteUser(L"anna"));
    EXPECT_TRUE(users.GetUsers().empty());
    EXPECT_TRUE(CUserMgr().GetUsers().empty());
}

TEST_F(UserMgrTest, NamesSurviveAReloadExactly) {
    // Two names that differ only in case, two with letters outside ASCII, and one with characters
    // that often have a meaning of their own in text files.
    const std::vector<std::wstring> names = {L"anna", L"Anna", L"张三", L"Zoë O'Brien", L"a=b#c%"};
    {
        CUserMgr users;
        for (size_t i = 0; i < names.size(); ++i)
            ASSERT_TRUE(users.AddUser(names[i], L"pw" + std::to_wstring(i)));
    }
    CUserMgr users;
    const CUserMgr::UserMap loaded = users.GetUsers();
    // Had the store merged anna with Anna, four names would come back instead of five.
    ASSERT_EQ(loaded.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(users.CheckLogin(names[i], L"pw" + std::to_wstring(i)));
        std::wstring record;
        ASSERT_TRUE(users.ReadUserPassword(names[i], record));
        // `loaded` was copied before the logins, so this also shows that logging in with a hashed
        // record does not rewrite it.
        EXPECT_EQ(loaded.at(names[i]), record);
    }
    // pw0 belongs to anna and pw1 to Anna, so a mix-up of the two records would be accepted here.
    EXPECT_FALSE(users.CheckLogin(L"Anna", L"pw0"));
    std::wstring record;
    EXPECT_FALSE(users.ReadUserPassword(L"ANNA", record));
}

TEST_F(UserMgrTest, TheCurrentUserIsOnlyAName) {
    // No user is stored in this test: setting the current user neither looks the name up nor asks
    // for a password.
    CUserMgr users;
    EXPECT_EQ(users.GetCurrentUserName(), L"");
    EXPECT_EQ(users.GetAdminName(), L"admin");
    EXPECT_FALSE(users.IsCurrentUserAdmin());
    users.SetCurrentUser(L"admin");
    EXPECT_TRUE(users.IsCurrentUserAdmin());
    EXPECT_TRUE(users.IsCurrentUserName(L"admin"));
    EXPECT_FALSE(users.IsCurrentUserName(L"Admin"));
    EXPECT_FALSE(users.IsAdminName(L"Admin"));
    users.SetCurrentUser(L"anna");
    EXPECT_FALSE(users.IsCurrentUserAdmin());
    EXPECT_EQ(users.GetCurrentUserName(), L"anna");
}

}  // namespace
