// Rows written through WriteOperationLog, the login row's host text and the
// operation codes' text numbers.
#include "app/operation_log.h"

#include <sqlite3.h>

#include <ctime>
#include <regex>
#include <thread>

#include "app/operation_code.h"
#include "app/oplog/sqlite_db.h"
#include "app/user_mgr.h"
#include "tests/app/app_test_home.h"
#include "tests/support/scoped_time_zone.h"

namespace {

// The user name and the shared log are process-wide, so both are reset around each test: a name
// left by an earlier test would otherwise turn up in rows that should have none.
class OperationLogTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        CUserMgr::Instance().SetCurrentUser(L"");
    }
    void TearDown() override {
        // Lets go of the shared log before the base fixture is torn down; the next GetInstance
        // call opens a log again.
        CSqliteDB::Release();
        CUserMgr::Instance().SetCurrentUser(L"");
        AppTest::TearDown();
    }

    std::vector<OperationLogEntry> Rows() {
        std::vector<OperationLogEntry> rows;
        EXPECT_TRUE(CSqliteDB::GetInstance()->QueryAllLogs(rows));
        return rows;
    }

    // Whether the description of row `id` is SQL null, read past CSqliteDB.
    bool DescriptionIsNull(int id) {
        // The entry's description is a plain wide string, which cannot tell a null from an empty
        // text, so the question goes straight to SQLite. An id without a row gives false too.
        sqlite3* db = nullptr;
        const std::string path = Home() + "/.local/share/Player/data.db";
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "select description is null from userlog where id = ?", -1,
                           &statement, nullptr);
        sqlite3_bind_int(statement, 1, id);
        const bool isNull =
            sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        sqlite3_close_v2(db);
        return isNull;
    }
};

// Seconds between a "yyyy-mm-dd hh:mm:ss" local time and now.
long SecondsFromNow(const std::wstring& local) {
    struct tm fields {};
    // Text that does not yield six numbers counts as 1000000 seconds away, which fails the
    // 2-second limit used by the tests.
    if (swscanf(local.c_str(), L"%d-%d-%d %d:%d:%d", &fields.tm_year, &fields.tm_mon,
                &fields.tm_mday, &fields.tm_hour, &fields.tm_min, &fields.tm_sec) != 6)
        return 1000000;
    // struct tm counts years from 1900 and months from 0, so 2020-01 becomes 120 and 0.
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    // -1 lets mktime work out from the zone whether summer time applies; a fixed 0 would put a
    // summer time an hour, or 3600 seconds, off.
    fields.tm_isdst = -1;
    return static_cast<long>(std::abs(std::difftime(mktime(&fields), time(nullptr))));
}

TEST_F(OperationLogTest, RowsCarryTheCurrentUserAndTheLocalTime) {
    WriteOperationLog(kOpExit, nullptr);
    CUserMgr::Instance().SetCurrentUser(L"anna");
    WriteOperationLog(kOpUserAdded, L"bob");
    {
        // The written text carries no zone, so it must be turned back into an instant while the
        // same zone is in force. That is why this row's time is checked inside the block.
        testsupport::ScopedTimeZone summer(testsupport::kSummerTimeZone);
        WriteOperationLog(kOpLogin, L"");
        const std::vector<OperationLogEntry> rows = Rows();
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_LE(SecondsFromNow(rows[2].updatetime), 2)
            << QString::fromStdWString(rows[2].updatetime).toStdString();
    }
    const std::vector<OperationLogEntry> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].username, L"");
    EXPECT_EQ(rows[0].operation, 2);
    // A null pointer (row 0) and an empty text (row 2) are both stored as SQL null; "bob" in row 1
    // is not.
    EXPECT_TRUE(DescriptionIsNull(rows[0].id));
    EXPECT_LE(SecondsFromNow(rows[0].updatetime), 2)
        << QString::fromStdWString(rows[0].updatetime).toStdString();
    EXPECT_EQ(rows[1].username, L"anna");
    EXPECT_EQ(rows[1].description, L"bob");
    EXPECT_FALSE(DescriptionIsNull(rows[1].id));
    EXPECT_TRUE(DescriptionIsNull(rows[2].id));
}

TEST_F(OperationLogTest, WritersOnOtherThreadsTakeTheNameOfTheMoment) {
    constexpr int kRows = 100;
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([] {
            for (int i = 0; i < kRows; ++i) WriteOperationLog(kOpSeek, nullptr);
        });
    // The names switch between 3 and 45 characters while the writers read them, so a name caught
    // half changed would match neither.
    for (int i = 0; i < 200; ++i)
        CUserMgr::Instance().SetCurrentUser(i % 2 ? L"odd" : L"even-" + std::wstring(40, L'x'));
    for (auto& writer : writers) writer.join();
    const std::vector<OperationLogEntry> rows = Rows();
    ASSERT_EQ(rows.size(), 4u * kRows);
    // An empty name is right as well: a writer may log before the first SetCurrentUser call.
    for (const auto& row : rows)
        EXPECT_TRUE(row.username.empty() || row.username == L"odd" ||
                    row.username == L"even-" + std::wstring(40, L'x'));
}

TEST(HostDescriptionTest, NamesTheHostAndItsFirstAddress) {
    const std::string text = QString::fromStdWString(GetHostDescription()).toStdString();
    // The address is optional, so a machine without one still passes with a text that ends in "IP
    // ".
    EXPECT_TRUE(
        std::regex_match(text, std::regex(R"(computer: Host [^,]*,IP (\d{1,3}(\.\d{1,3}){3})?)")))
        << text;
    EXPECT_EQ(GetHostDescription(), GetHostDescription());
}

// Name and phrase differ for 14, 19 and 20 in this table. Codes without texts give 0 for both,
// whether they lie outside the range, as -1 and 81 do, or inside it, as 34 and 45 do.
TEST(OperationCodeTest, CodesGiveTheirTextNumbers) {
    const struct {
        int code;
        LanguageTextId name, phrase;
    } cases[] = {
        {1, 292001, 292001}, {2, 63055, 63055},  {10, 64000, 64000}, {11, 64001, 64001},
        {12, 64002, 64002},  {13, 64003, 64003}, {14, 10006, 64004}, {19, 10010, 64008},
        {20, 10009, 64009},  {33, 10600, 10600}, {34, 0, 0},         {35, 0, 0},
        {44, 64026, 64026},  {45, 0, 0},         {55, 35064, 35064}, {80, 64037, 64037},
        {0, 0, 0},           {36, 0, 0},         {-1, 0, 0},         {81, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const OperationTexts texts = GetOperationTexts(c.code);
        EXPECT_EQ(texts.name, c.name);
        EXPECT_EQ(texts.phrase, c.phrase);
    }
}

}  // namespace
