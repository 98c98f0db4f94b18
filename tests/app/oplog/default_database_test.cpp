// The process-wide log file: where it lives, and that nothing there is ever
// deleted or rewritten because of its dates or content.
#include <sys/stat.h>

#include <random>

#include "tests/app/oplog/oplog_test_support.h"
#include "tests/support/test_files.h"

namespace {

using oplogtest::OplogTest;
using oplogtest::RawDb;

using DefaultDatabaseTest = OplogTest;

TEST_F(DefaultDatabaseTest, AnOldFileKeepsItsRows) {
    {
        auto db = OpenLog();
        ASSERT_TRUE(db->InsertLog(L"anna", 1, L"kept"));
        ASSERT_TRUE(db->InsertLog(L"anna", 2, L""));
    }
    // 2013-05-31 12:00:00 in the tests' zone (UTC+8).
    struct tm old {};
    old.tm_year = 113;
    old.tm_mon = 4;
    old.tm_mday = 31;
    old.tm_hour = 12;
    old.tm_isdst = -1;
    const time_t when = mktime(&old);
    testsupport::SetModified(DefaultPath(), when);
    const std::string before = testsupport::ReadFile(DefaultPath());

    auto db = OpenLog();
    std::vector<OperationLogEntry> rows;
    ASSERT_TRUE(db->QueryAllLogs(rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].description, L"kept");
    EXPECT_EQ(testsupport::ReadFile(DefaultPath()), before);
}

TEST_F(DefaultDatabaseTest, AnUnusableFolderMakesEveryWriteFailQuietly) {
    testsupport::WriteFile(DataHome() + "/Player", "not a folder");
    CSqliteDB db;
    EXPECT_FALSE(db.OpenDefault());
    EXPECT_EQ(db.GetPath(), oplogtest::Wide(DefaultPath()));
    std::vector<OperationLogEntry> rows;
    EXPECT_FALSE(db.InsertLog(L"anna", 1, L"x"));
    EXPECT_FALSE(db.QueryAllLogs(rows));
    EXPECT_EQ(db.ImportLogFile(L"/nowhere.db").outcome, LogImportOutcome::CannotOpen);
    EXPECT_EQ(testsupport::ReadFile(DataHome() + "/Player"), "not a folder");

    // The process-wide instance answers the same way.
    CSqliteDB::GetInstance()->InsertLog(L"anna", 1, L"x");
    EXPECT_FALSE(CSqliteDB::GetInstance()->QueryAllLogs(rows));
}

TEST_F(DefaultDatabaseTest, AFileThatIsNoDatabaseStaysAsItWas) {
    std::mt19937 random(6);
    std::string bytes(16384, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    ASSERT_TRUE(core::MakeFolders(DataHome() + "/Player", 0700));
    testsupport::WriteFile(DefaultPath(), bytes);

    {
        CSqliteDB db;
        db.OpenDefault();
        std::vector<OperationLogEntry> rows;
        EXPECT_FALSE(db.InsertLog(L"anna", 1, L"x"));
        EXPECT_FALSE(db.QueryAllLogs(rows));
        EXPECT_FALSE(db.TableExists(L"userlog"));
    }
    EXPECT_EQ(testsupport::ReadFile(DefaultPath()), bytes);
    EXPECT_FALSE(testsupport::Exists(DefaultPath() + "-wal"));
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The log, its WAL and shared memory and its folder are the owner's alone,
// made so under the usual umask and narrowed when an older run left them
// wider.
TEST_F(DefaultDatabaseTest, TheLogAndItsFolderAreTheOwnersAlone) {
    const std::string folder = DataHome() + "/Player";
    const std::vector<std::pair<std::string, mode_t>> expected = {{folder, 0700},
                                                                  {DefaultPath(), 0600},
                                                                  {DefaultPath() + "-wal", 0600},
                                                                  {DefaultPath() + "-shm", 0600}};
    for (const bool wider : {false, true}) {
        SCOPED_TRACE(wider);
        // The WAL and shared memory go with the last connection: an older
        // run's are made again.
        for (const auto& [path, mode] : expected) {
            if (!wider) continue;
            if (!testsupport::Exists(path)) testsupport::WriteFile(path, "");
            ASSERT_EQ(chmod(path.c_str(), mode == 0700 ? 0755 : 0644), 0);
        }
        CSqliteDB db;
        ASSERT_TRUE(db.OpenDefault());
        ASSERT_TRUE(db.InsertLog(L"anna", 1, L"x"));
        for (const auto& [path, mode] : expected) EXPECT_EQ(ModeOf(path), mode) << path;
    }
}

TEST_F(DefaultDatabaseTest, TheProcessWideLogOpensOnFirstUseAndAgainAfterRelease) {
    ASSERT_TRUE(CSqliteDB::GetInstance()->InsertLog(L"anna", 1, L""));
    EXPECT_EQ(CSqliteDB::GetInstance()->GetPath(), oplogtest::Wide(DefaultPath()));
    CSqliteDB::Release();
    std::vector<OperationLogEntry> rows;
    ASSERT_TRUE(CSqliteDB::GetInstance()->QueryAllLogs(rows));
    EXPECT_EQ(rows.size(), 1u);
}

}  // namespace
