// Statements, values and the log table of CSqliteDB on real database files.
#include <sys/stat.h>

#include <set>

#include "tests/app/oplog/oplog_test_support.h"
#include "tests/support/test_files.h"

namespace {

using oplogtest::OplogTest;
using oplogtest::RawDb;
using oplogtest::Row;
using oplogtest::Utf8;
using oplogtest::Wide;

using SqliteDbTest = OplogTest;

// The first connection is closed before the file is inspected through RawDb, so the table and the
// journal mode checked here are what is stored on disk and not the state of one connection.
TEST_F(SqliteDbTest, AFreshHomeGetsTheLogTableInWalMode) {
    auto db = OpenLog();
    EXPECT_TRUE(testsupport::Exists(DefaultPath()));
    // The mask drops the file type bits, leaving the permissions: the folder may be entered and
    // read by its owner alone.
    EXPECT_EQ(testsupport::ModeOf(DataHome() + "/Player") & 0777, 0700u);
    EXPECT_EQ(db->GetPath(), Wide(DefaultPath()));
    EXPECT_EQ(db->GetFolder(), Wide(DataHome() + "/Player"));
    db.reset();

    RawDb raw(DefaultPath());
    // SQLite keeps the statement as given, only its first two words in capitals.
    const std::string statement = oplogtest::kCreateStatement;
    // The first 12 characters, "create table", are cut from the constant and replaced by their
    // capital form; the rest must match to the letter, so a change to the constant's spacing shows
    // up here too.
    EXPECT_EQ(raw.Value("select sql from sqlite_master where name = 'userlog'"),
              "CREATE TABLE" + statement.substr(12));
    // cid, name, type, notnull, dflt_value, pk
    EXPECT_EQ(raw.Rows("pragma table_info(userlog)"),
              (std::vector<Row>{
                  {"0", "id", "INTEGER", "0", "NULL", "1"},
                  {"1", "username", "VARCHAR(128)", "0", "NULL", "0"},
                  {"2", "operation", "INTEGER", "0", "NULL", "0"},
                  {"3", "updatetime", "TIMESTAMP", "0", "datetime('now', 'localtime')", "0"},
                  {"4", "description", "DESCRIPTION VARCHAR(256)", "0", "null", "0"},
              }));
    // WAL mode is recorded in the database file itself, which is why a new connection that never
    // asked for it still reports it.
    EXPECT_EQ(raw.Value("pragma journal_mode"), "wal");
}

TEST_F(SqliteDbTest, ReopeningKeepsTheTableAndItsRows) {
    // The temporary connection is destroyed at the end of this statement, so the next OpenLog
    // finds an existing file that no one else holds open.
    OpenLog()->InsertLog(L"anna", 1, L"first");
    auto db = OpenLog();
    std::vector<OperationLogEntry> rows;
    ASSERT_TRUE(db->QueryAllLogs(rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].description, L"first");
}

TEST_F(SqliteDbTest, RowsKeepEveryField) {
    auto db = OpenLog();
    ASSERT_TRUE(db->InsertLog(L"anna", 7, L"bob"));
    // Empty texts are treated differently by column: the user name is stored as an empty text, the
    // description as SQL null. Rows 2 of the two checks below show both sides, "NULL" in the raw
    // table and an empty string when read back.
    ASSERT_TRUE(db->InsertLog(L"", 2, L""));
    OperationLogEntry entry;
    entry.username = L"Ünal";
    entry.operation = 14;
    entry.updatetime = L"2024-02-29 23:59:59";
    entry.description = L"/media/D/2024/ch1.h264";
    ASSERT_TRUE(db->InsertLogEntry(entry));

    RawDb raw(DefaultPath());
    // InsertLog is given no time, so only the storage type of updatetime can be compared for all
    // three rows. The exact time is checked for row 3, which brought its own.
    const std::vector<Row> rows = raw.Rows(
        "select id, username, operation, typeof(updatetime), description from userlog order by id");
    EXPECT_EQ(rows, (std::vector<Row>{{"1", "anna", "7", "text", "bob"},
                                      {"2", "", "2", "text", "NULL"},
                                      {"3", "Ünal", "14", "text", "/media/D/2024/ch1.h264"}}));
    EXPECT_EQ(raw.Value("select updatetime from userlog where id = 3"), "2024-02-29 23:59:59");

    std::vector<OperationLogEntry> read;
    ASSERT_TRUE(db->QueryAllLogs(read));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[2].id, 3);
    EXPECT_EQ(read[2].username, L"Ünal");
    EXPECT_EQ(read[2].operation, 14);
    EXPECT_EQ(read[2].updatetime, L"2024-02-29 23:59:59");
    EXPECT_EQ(read[2].description, L"/media/D/2024/ch1.h264");
    EXPECT_EQ(read[1].description, L"");
}

// Rows 1 to 7 with known users, codes and times.
class QueryLogsTest : public OplogTest {
protected:
    // An ASSERT that fails here keeps the test body from running, so the filter cases never run
    // against a half-filled table.
    void SetUp() override {
        OplogTest::SetUp();
        db_ = OpenLog();
        // The position in this array decides the id, counting from 1, and the expected sets below
        // name rows by id. A new row therefore belongs at the end, and it also has to be added to
        // the cases it matches.
        const struct {
            const wchar_t* user;
            int code;
            const wchar_t* time;
        } rows[] = {
            {L"anna", 1, L"2024-01-01 10:00:00"},    {L"anna", 5, L"2024-01-02 10:00:00"},
            {L"bob", 5, L"2024-01-03 10:00:00"},     {L"bob", 7, L"2024-01-04 10:00:00"},
            {L"O'Brien", 7, L"2024-01-05 10:00:00"}, {L"x' OR '1'='1", 3, L"2024-01-06 10:00:00"},
            {L"Anna", 5, L"2024-01-07 10:00:00"},
        };
        for (const auto& row : rows) {
            OperationLogEntry entry;
            entry.username = row.user;
            entry.operation = row.code;
            entry.updatetime = row.time;
            ASSERT_TRUE(db_->InsertLogEntry(entry));
        }
    }

    // A set makes the comparison independent of the order in which rows arrive. The check on
    // QueryLogs is an EXPECT because ASSERT macros need a function that returns void.
    std::set<int> Ids(const std::wstring& user, int code, const std::wstring& from,
                      const std::wstring& to) {
        std::vector<OperationLogEntry> rows;
        EXPECT_TRUE(db_->QueryLogs(user, code, from, to, rows));
        std::set<int> ids;
        for (const auto& row : rows) ids.insert(row.id);
        return ids;
    }

    std::unique_ptr<CSqliteDB> db_;
};

TEST_F(QueryLogsTest, FiltersCombine) {
    const std::set<int> all{1, 2, 3, 4, 5, 6, 7};
    // The filters that are set are joined by "and": anna has rows 1 and 2, code 5 has 2, 3 and 7,
    // so both together give row 2. Codes 0 and -1 switch the code filter off. The time range
    // counts only when both ends are given, so "only from" returns rows 1 and 2 as well, though
    // they are earlier. The texts with apostrophes must be compared as plain values; taken as part
    // of the statement, they would match every row.
    const struct {
        const char* what;
        std::wstring user;
        int code;
        std::wstring from, to;
        std::set<int> expected;
    } cases[] = {
        {"no filter", L"", 0, L"", L"", all},
        {"code -1 is no filter", L"", -1, L"", L"", all},
        {"a code", L"", 5, L"", L"", {2, 3, 7}},
        {"an unused code", L"", 99, L"", L"", {}},
        {"only from", L"", 0, L"2024-01-03 00:00:00", L"", all},
        {"only to", L"", 0, L"", L"2024-01-03 00:00:00", all},
        {"bounds are inclusive", L"", 0, L"2024-01-02 10:00:00", L"2024-01-04 10:00:00", {2, 3, 4}},
        {"one instant", L"", 0, L"2024-01-03 10:00:00", L"2024-01-03 10:00:00", {3}},
        {"a user", L"anna", 0, L"", L"", {1, 2}},
        {"names are case-sensitive", L"Anna", 0, L"", L"", {7}},
        {"user and code", L"anna", 5, L"", L"", {2}},
        {"user, code and time", L"bob", 5, L"2024-01-01 00:00:00", L"2024-01-02 23:59:59", {}},
        {"code and time", L"", 5, L"2024-01-02 00:00:00", L"2024-01-03 23:59:59", {2, 3}},
        {"an apostrophe", L"O'Brien", 0, L"", L"", {5}},
        {"a quoted condition is a name", L"x' OR '1'='1", 0, L"", L"", {6}},
        {"a time that is a condition", L"", 0, L"' OR '1'='1", L"' OR '1'='1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Ids(c.user, c.code, c.from, c.to), c.expected);
    }
    // Whatever texts were passed as filters, the seven rows must still be there afterwards.
    RawDb raw(DefaultPath());
    EXPECT_EQ(raw.Value("select count(*) from userlog"), "7");
}

// True with no rows means the query ran and matched nothing, which callers can tell from false, a
// query that failed. The bounds "a" and "z" are no times and still cause no error.
TEST_F(SqliteDbTest, AnEmptyTableGivesTrueAndNoRows) {
    auto db = OpenLog();
    std::vector<OperationLogEntry> rows;
    EXPECT_TRUE(db->QueryAllLogs(rows));
    EXPECT_TRUE(db->QueryLogs(L"anna", 5, L"a", L"z", rows));
    EXPECT_TRUE(rows.empty());
}

TEST_F(SqliteDbTest, LongTextsAreCutWithoutSplittingACharacter) {
    auto db = OpenLog();
    // This character lies outside the basic plane. It is one wchar_t on this platform but two
    // UTF-16 units, and the user name limit counts units, so 100 of them make 200 units.
    const std::wstring clef = L"\U0001D11E";
    std::wstring pairs;
    for (int i = 0; i < 100; ++i) pairs += clef;
    const std::wstring longDescription(1334, L'中');  // 4002 bytes of UTF-8
    ASSERT_TRUE(db->InsertLog(std::wstring(200, L'n'), 1, longDescription));
    ASSERT_TRUE(db->InsertLog(pairs, 1, L"x"));
    OperationLogEntry entry;
    entry.operation = 1;
    // 19 characters of time and 60 nines make 79, more than the time column's limit, so the stored
    // text must end exactly at that limit.
    entry.updatetime = L"2024-01-01 10:00:00" + std::wstring(60, L'9');
    ASSERT_TRUE(db->InsertLogEntry(entry));

    std::vector<OperationLogEntry> rows;
    ASSERT_TRUE(db->QueryAllLogs(rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].username, std::wstring(127, L'n'));
    const std::string description = Utf8(rows[0].description);
    EXPECT_LE(description.size(), kMaxLogTextBytes);
    // 3093 bytes are 1031 characters of three bytes each. The cut falls on a whole character, so
    // the size stays a multiple of three even where the limit would leave a byte or two more.
    EXPECT_EQ(description.size(), 3093u);
    EXPECT_TRUE(core::IsValidUtf8(description));
    EXPECT_EQ(rows[0].description, longDescription.substr(0, 1031));
    // 63 pairs are 126 units; a 64th would end inside the limit's last unit.
    EXPECT_EQ(rows[1].username, pairs.substr(0, 63));
    EXPECT_EQ(rows[2].updatetime.size(), kMaxLogTimeUnits);
}

TEST_F(SqliteDbTest, QueriesStepThroughRowsAndFindColumnsIgnoringCase) {
    auto db = OpenLog();
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(db->InsertLog(L"u", i, L"a\u4E2Db"));
    // Query already stands on the first row, so the loop below reads before it calls Next. Of the
    // operations 1, 2 and 3, the bound value 2 leaves two rows.
    ASSERT_TRUE(db->Query(L"select operation, description from userlog where operation >= ?", {2}));
    EXPECT_EQ(db->FindColumn("OPERATION"), 0);
    EXPECT_EQ(db->FindColumnW(L"Description"), 1);
    // Columns are looked up in the result of the current statement, not in the table: userlog has
    // a username, but this select does not return it.
    EXPECT_EQ(db->FindColumn("username"), -1);
    // A column that is not in the result reads as zero or as an empty text, so a misspelt name
    // raises no error.
    EXPECT_EQ(db->GetInt(L"missing"), 0);
    EXPECT_EQ(db->GetText(L"missing"), L"");
    std::vector<int> seen;
    while (!db->IsEof()) {
        seen.push_back(db->GetInt(L"operation"));
        // Next also returns true when it steps past the last row; the end is reported by IsEof
        // alone. False is kept for the case below, where there is no statement to step.
        ASSERT_TRUE(db->Next());
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3}));
    db->Finalize();
    EXPECT_TRUE(db->IsEof());
    EXPECT_FALSE(db->Next());
    EXPECT_EQ(db->FindColumn("operation"), -1);
}

// The size passed in includes the terminator. With size 0, or when the column is missing, the
// buffer is not touched at all, so a caller has to initialise it in those cases.
TEST_F(SqliteDbTest, NarrowTextsAreCutAndAlwaysTerminated) {
    auto db = OpenLog();
    ASSERT_TRUE(db->InsertLog(L"u", 1, L"a\u4E2Db"));  // a, three bytes, b
    ASSERT_TRUE(db->Query(L"select description from userlog"));
    char buffer[8];
    // The filler holds no zero byte, so each byte that GetTextNarrow writes, the terminator
    // included, can be told from one it left alone.
    const auto fill = [&] { std::fill(std::begin(buffer), std::end(buffer), '#'); };

    fill();
    db->GetTextNarrow(L"description", buffer, 0);
    EXPECT_EQ(std::string(buffer, 8), "########");
    db->GetTextNarrow(L"missing", buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, 8), "########");
    db->GetTextNarrow(L"description", buffer, 1);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], '#');
    // The text has five bytes: one for a, three for the middle character, one for b. Size 4 has
    // room for three of them, which would split the middle character, so only "a" remains; size 5
    // fits it whole and size 6 fits everything. The last literals are written in two pieces
    // because b is a hex digit and would otherwise be read as part of the escape.
    const struct {
        size_t size;
        std::string expected;
    } cases[] = {{2, "a"},
                 {4, "a"},
                 {5, "a\xE4\xB8\xAD"},
                 {6,
                  "a\xE4\xB8\xAD"
                  "b"},
                 {8,
                  "a\xE4\xB8\xAD"
                  "b"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        fill();
        db->GetTextNarrow(L"description", buffer, c.size);
        EXPECT_EQ(std::string(buffer), c.expected);
    }
}

TEST_F(SqliteDbTest, BoundValuesKeepTheirTypes) {
    auto db = OpenLog();
    // The columns have no declared type, so SQLite converts nothing on insertion and typeof shows
    // the type that was bound.
    ASSERT_TRUE(db->Exec(L"create table t(a, b, c, d)"));
    int64_t rowId = 0;
    // The shifted value, 1099511627776, does not fit in 32 bits, so a binding that narrowed it
    // would be noticed. The std::string is built with an explicit length and arrives as raw bytes.
    ASSERT_TRUE(db->Exec(L"insert into t values(?, ?, ?, ?)",
                         {nullptr, int64_t{1} << 40, L"wide \u00E9", std::string("\x01\x02", 2)},
                         &rowId));
    EXPECT_EQ(rowId, 1);
    {
        // The block closes this second connection before the test goes on with its own.
        RawDb raw(DefaultPath());
        EXPECT_EQ(
            raw.Rows("select typeof(a), typeof(b), b, c, hex(d) from t"),
            (std::vector<Row>{{"null", "integer", "1099511627776", "wide \xC3\xA9", "0102"}}));
    }
    ASSERT_TRUE(db->Query(L"select d from t"));
    std::vector<uint8_t> bytes;
    // A null target is an error, whereas a missing column, further down, gives true and leaves the
    // vector as it was. A true result alone therefore does not prove that bytes were read.
    EXPECT_FALSE(db->GetBlob(L"d", nullptr));
    ASSERT_TRUE(db->GetBlob(L"d", &bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2}));
    bytes = {9};
    EXPECT_TRUE(db->GetBlob(L"missing", &bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{9}));
    db->Finalize();

    // More values than parameters, a broken statement and an empty one fail.
    EXPECT_FALSE(db->Exec(L"insert into t(a) values(?)", {1, 2}));
    EXPECT_FALSE(db->Exec(L"insert into nowhere values(1)"));
    EXPECT_FALSE(db->Exec(L""));
    EXPECT_FALSE(db->Query(L"select * from nowhere"));
    EXPECT_TRUE(db->TableExists(L"t"));
    EXPECT_FALSE(db->TableExists(L"T'"));
}

TEST_F(SqliteDbTest, WithoutAConnectionEveryCallFails) {
    CSqliteDB db;
    std::vector<OperationLogEntry> rows;
    EXPECT_FALSE(db.Exec(L"select 1"));
    EXPECT_FALSE(db.Query(L"select 1"));
    EXPECT_FALSE(db.InsertLog(L"u", 1, L""));
    EXPECT_FALSE(db.QueryAllLogs(rows));
    EXPECT_FALSE(db.TableExists(L"userlog"));
    // Reporting the end without a connection lets the usual loop over rows stop before its first
    // step.
    EXPECT_TRUE(db.IsEof());
    EXPECT_TRUE(db.Close());
}

TEST_F(SqliteDbTest, PathsOverTheLimitAreRefusedNotCut) {
    // Folders that exist, so that only the length can refuse the path.
    std::string folder = Root();
    while (folder.size() < CSqliteDB::kMaxPathBytes) folder += "/" + std::string(100, 'f');
    // Each folder name has 100 characters, since Linux file systems commonly allow no more than
    // 255 bytes per name; the length has to come from many levels.
    ASSERT_TRUE(core::MakeFolders(folder, 0700));
    const std::string path = folder + "/data.db";
    CSqliteDB db;
    EXPECT_FALSE(db.Open(Wide(path)));
    EXPECT_FALSE(testsupport::Exists(path));
    // ImportLogFile needs no open log to reach this result: the temporary object has none, and the
    // path is refused by its length all the same.
    EXPECT_EQ(CSqliteDB().ImportLogFile(Wide(path)).outcome, LogImportOutcome::CannotOpen);

    // The counter-check: a short path below the same root opens, so the refusals above were not
    // caused by the place.
    CSqliteDB fits;
    EXPECT_TRUE(fits.Open(Wide(Root() + "/short.db")));
}

}  // namespace
