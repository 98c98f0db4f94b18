// Import of another log database: all rows or none, the source untouched.
#include <unistd.h>

#include "tests/app/oplog/oplog_test_support.h"
#include "tests/support/test_files.h"

namespace {

using oplogtest::OplogTest;
using oplogtest::RawDb;
using oplogtest::Row;
using oplogtest::Wide;

// Tests build a source file below Root(), import it into the log at DefaultPath() and then read
// that log through a separate connection.
class LogImportTest : public OplogTest {
protected:
    std::string SourcePath(const std::string& name = "source.db") const {
        return Root() + "/" + name;
    }

    // A log file in WAL mode, written by the player's own code.
    void WritePlayerLog(const std::string& path, const std::vector<OperationLogEntry>& rows) {
        // The source is local, so it is gone before a test reads the file's bytes or imports it.
        CSqliteDB source;
        ASSERT_TRUE(source.Open(Wide(path)));
        ASSERT_TRUE(source.ExecNarrow("PRAGMA journal_mode=WAL"));
        source.CreateLogTable();
        for (const auto& row : rows) ASSERT_TRUE(source.InsertLogEntry(row));
    }

    static OperationLogEntry Entry(const wchar_t* user, int code, const wchar_t* time,
                                   const wchar_t* description = L"") {
        // The id is left alone because the log that receives the entry numbers its rows itself.
        OperationLogEntry entry;
        entry.username = user;
        entry.operation = code;
        entry.updatetime = time;
        entry.description = description;
        return entry;
    }

    std::vector<Row> LogRows() {
        // Reading through RawDb keeps the result independent of CSqliteDB's own queries. All
        // values come back as text, so operation 44 is compared as "44".
        RawDb raw(DefaultPath());
        return raw.Rows(
            "select id, username, operation, updatetime, description from userlog "
            "order by id");
    }
};

TEST_F(LogImportTest, ImportingTwiceAddsTheRowsTwiceWithNewIdsAndTheirOwnTimes) {
    WritePlayerLog(SourcePath(),
                   {Entry(L"anna", 1, L"2020-01-01 08:00:00", L"computer: Host a,IP "),
                    Entry(L"bob", 15, L"2020-01-02 09:30:00", L"/media/a.h264")});
    const std::string source = testsupport::ReadFile(SourcePath());
    // An empty read would make the comparison at the end of the test pass without showing
    // anything.
    ASSERT_FALSE(source.empty());

    auto db = OpenLog();
    // This row takes id 1, so the imported rows cannot keep the ids 1 and 2 they have in the
    // source.
    ASSERT_TRUE(db->InsertLog(L"me", 2, L""));
    for (int round = 0; round < 2; ++round) {
        const LogImportResult result = db->ImportLogFile(Wide(SourcePath()));
        EXPECT_EQ(result.outcome, LogImportOutcome::Done);
        EXPECT_EQ(result.rows, 2u);
    }
    const std::vector<Row> rows = LogRows();
    ASSERT_EQ(rows.size(), 5u);
    // Index 1 is the first round, with ids 2 and 3; index 3 is the second round, with ids 4 and 5.
    for (size_t twice : {1u, 3u}) {
        EXPECT_EQ(rows[twice], (Row{std::to_string(twice + 1), "anna", "1", "2020-01-01 08:00:00",
                                    "computer: Host a,IP "}));
        EXPECT_EQ(rows[twice + 1], (Row{std::to_string(twice + 2), "bob", "15",
                                        "2020-01-02 09:30:00", "/media/a.h264"}));
    }
    EXPECT_EQ(testsupport::ReadFile(SourcePath()), source);
}

TEST_F(LogImportTest, ColumnsAreReadByName) {
    {
        // The columns stand in another order and one is unknown to the log, so reading by position
        // would mix up the values. The block closes this connection before the import starts.
        RawDb raw(SourcePath());
        raw.Exec(
            "create table userlog(description, updatetime, operation, extra, username, "
            "id integer primary key)");
        raw.Exec("insert into userlog values('d', '2021-05-05 05:05:05', 44, 'x', 'carl', 9)");
    }
    auto db = OpenLog();
    EXPECT_EQ(db->ImportLogFile(Wide(SourcePath())).outcome, LogImportOutcome::Done);
    // The source's id 9 is dropped: the row becomes number 1 in the empty log.
    EXPECT_EQ(LogRows(), (std::vector<Row>{{"1", "carl", "44", "2021-05-05 05:05:05", "d"}}));
}

TEST_F(LogImportTest, AFailedRowLeavesNoneOfTheFilesRows) {
    // The refused row stands in the middle, so one row has already gone in when the import fails
    // and has to be taken back.
    WritePlayerLog(SourcePath(), {Entry(L"anna", 1, L"2020-01-01 08:00:00"),
                                  Entry(L"refused", 1, L"2020-01-01 08:00:01"),
                                  Entry(L"bob", 1, L"2020-01-01 08:00:02")});
    auto db = OpenLog();
    ASSERT_TRUE(db->InsertLog(L"me", 2, L"before"));
    // The trigger is part of the database file, so it also acts on the connection that db already
    // holds. The temporary RawDb closes at the end of this statement.
    RawDb(DefaultPath())
        .Exec(
            "create trigger refuse before insert on userlog when new.username = 'refused' "
            "begin select raise(abort, 'refused by the test'); end");

    const LogImportResult result = db->ImportLogFile(Wide(SourcePath()));
    EXPECT_EQ(result.outcome, LogImportOutcome::InsertFailed);
    EXPECT_EQ(result.rows, 0u);
    // Only "before" is left; "anna", which came ahead of the refused row, is gone again.
    ASSERT_EQ(LogRows().size(), 1u);
    // The transaction is over: the next write lands on its own.
    EXPECT_TRUE(db->InsertLog(L"me", 2, L"after"));
    EXPECT_EQ(LogRows().size(), 2u);
}

TEST_F(LogImportTest, FilesThatHoldNoLogFailCleanly) {
    testsupport::WriteFile(SourcePath("text.db"), "this is not a database, only some text\n");
    // This file has the log table but no rows, which counts as NoRows just like a file without the
    // table.
    WritePlayerLog(SourcePath("empty.db"), {});
    {
        RawDb raw(SourcePath("other.db"));
        raw.Exec("create table things(a)");
        raw.Exec("insert into things values(1)");
    }
    {
        // The view has the right name, the right columns and one row, yet the import expects a
        // real table and answers NoRows.
        RawDb raw(SourcePath("view.db"));
        raw.Exec("create table rows(username, operation, updatetime, description)");
        raw.Exec("insert into rows values('v', 1, '2020-01-01 00:00:00', '')");
        raw.Exec("create view userlog as select * from rows");
    }
    std::vector<OperationLogEntry> many;
    // 400 rows of 200 characters make at least 80000 bytes of text, so half of the file still cuts
    // through stored rows.
    for (int i = 0; i < 400; ++i)
        many.push_back(Entry(L"anna", 3, L"2020-01-01 08:00:00", std::wstring(200, L'x').c_str()));
    WritePlayerLog(SourcePath("cut.db"), many);
    const std::string whole = testsupport::ReadFile(SourcePath("cut.db"));
    // Makes sure the rows are in the main file itself, so that halving it really removes data.
    ASSERT_GT(whole.size(), 16384u);
    // The first half keeps the SQLite header, so the file still starts like a database but lacks
    // pages that belong to it.
    testsupport::WriteFile(SourcePath("cut.db"), whole.substr(0, whole.size() / 2));

    auto db = OpenLog();
    const struct {
        const char* name;
        LogImportOutcome expected;
    } cases[] = {
        {"text.db", LogImportOutcome::CannotOpen}, {"missing.db", LogImportOutcome::CannotOpen},
        {"cut.db", LogImportOutcome::CannotOpen},  {"other.db", LogImportOutcome::NoRows},
        {"view.db", LogImportOutcome::NoRows},     {"empty.db", LogImportOutcome::NoRows},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = testsupport::ReadFile(SourcePath(c.name));
        EXPECT_EQ(db->ImportLogFile(Wide(SourcePath(c.name))).outcome, c.expected);
        EXPECT_EQ(testsupport::ReadFile(SourcePath(c.name)), before);
    }
    // SQLite creates a missing file when it is opened with the create flag; an import must not
    // leave one behind.
    EXPECT_FALSE(testsupport::Exists(SourcePath("missing.db")));
    // A FIFO under the picked name is refused instead of waited on.
    ASSERT_EQ(mkfifo(SourcePath("fifo.db").c_str(), 0600), 0);
    EXPECT_EQ(db->ImportLogFile(Wide(SourcePath("fifo.db"))).outcome, LogImportOutcome::CannotOpen);
    EXPECT_TRUE(LogRows().empty());
}

TEST_F(LogImportTest, LegacyCodePageTextsBecomeUtf8) {
    {
        RawDb raw(SourcePath());
        raw.Exec(oplogtest::kCreateStatement);
        // "张三" and "测试" in code page 936.
        raw.InsertRaw(
            "insert into userlog(username, operation, updatetime, description) "
            "values(?, 7, '2019-09-09 09:09:09', ?)",
            {"\xD5\xC5\xC8\xFD", "\xB2\xE2\xCA\xD4"});
    }
    // Neither text is valid UTF-8: D5 would need a following byte from 80 to BF, and B2 cannot
    // begin a character. That is what sets them apart from texts to be taken as they are.
    auto db = OpenLog();
    EXPECT_EQ(db->ImportLogFile(Wide(SourcePath())).outcome, LogImportOutcome::Done);
    EXPECT_EQ(LogRows(), (std::vector<Row>{{"1", "张三", "7", "2019-09-09 09:09:09", "测试"}}));
}

}  // namespace
