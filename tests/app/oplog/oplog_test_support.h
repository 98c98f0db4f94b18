// Plain SQLite access for the log database tests, independent of CSqliteDB,
// and a fixture whose $XDG_DATA_HOME is a fresh folder of its own.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "app/oplog/sqlite_db.h"
#include "platform/core/codec.h"
#include "platform/core/folders.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_home.h"
#include "tests/support/utf8_text.h"

namespace oplogtest {

using Row = std::vector<std::string>;  // "NULL" for a null value

// A connection of its own to a database file.
class RawDb {
public:
    // By default a missing file is created, which lets tests build source databases from nothing.
    explicit RawDb(const std::string& path,
                   int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
        // SQLite normally hands out a connection even when opening fails, so the error text can be
        // read from it and the destructor still has to close it.
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db_);
    }
    ~RawDb() { sqlite3_close_v2(db_); }
    // A copy would close the same connection a second time.
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // Runs statements that need no parameters.
    void Exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
            ADD_FAILURE() << sql << ": " << (error ? error : "?");
        // The message is allocated by SQLite and must be released by it; a null pointer is fine
        // when nothing failed.
        sqlite3_free(error);
    }

    // Inserts one row whose texts are given as raw bytes.
    void InsertRaw(const std::string& sql, const std::vector<std::string>& texts) {
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_);
        // Parameters count from 1. The explicit length passes the bytes on unconverted, even if
        // they are not valid UTF-8, and SQLITE_TRANSIENT makes SQLite take its own copy.
        for (size_t i = 0; i < texts.size(); ++i)
            sqlite3_bind_text(statement, static_cast<int>(i) + 1, texts[i].data(),
                              static_cast<int>(texts[i].size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE) << sqlite3_errmsg(db_);
        sqlite3_finalize(statement);
    }

    std::vector<Row> Rows(const std::string& sql) {
        std::vector<Row> rows;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return rows;
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            Row row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                // The text is fetched before its length because sqlite3_column_text may convert
                // the value, and the byte count must be that of the converted text. An empty text
                // stays "", apart from the "NULL" of a null value.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                row.push_back(text ? std::string(text, static_cast<size_t>(
                                                           sqlite3_column_bytes(statement, i)))
                                   : "NULL");
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(statement);
        return rows;
    }

    // Gives the first column of the first row, or "" if the query returns no rows.
    std::string Value(const std::string& sql) {
        const std::vector<Row> rows = Rows(sql);
        return rows.empty() || rows[0].empty() ? "" : rows[0][0];
    }

private:
    sqlite3* db_ = nullptr;
};

// The table as the player creates it.
inline constexpr char kCreateStatement[] =
    "create table userlog(id INTEGER PRIMARY KEY AUTOINCREMENT,username VARCHAR(128),"
    "operation INTEGER,updatetime TIMESTAMP default (datetime('now', 'localtime')),"
    "description DESCRIPTION VARCHAR(256) default null)";

using testsupport::Wide;
inline std::string Utf8(const std::wstring& wide) { return testsupport::Narrow(wide); }

class OplogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Suite and test name together give each test its own folder, so no test finds another's
        // log.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = testsupport::HomeRoot() + "/" + info->test_suite_name() + "." + info->name();
        ASSERT_TRUE(core::MakeFolders(root_ + "/data", 0700));
        dataHome_ =
            std::make_unique<testsupport::ScopedEnv>("XDG_DATA_HOME", (root_ + "/data").c_str());
    }
    // The order matters: the shared log lets go of its file first, then the variable is given up,
    // and only then is the folder removed. An instance kept past this point would still refer to
    // the deleted file.
    void TearDown() override {
        CSqliteDB::Release();
        dataHome_.reset();
        testsupport::RemoveTree(root_);
    }

    const std::string& Root() const { return root_; }
    std::string DataHome() const { return root_ + "/data"; }
    std::string DefaultPath() const { return DataHome() + "/Player/data.db"; }

    // A log database at DefaultPath(), opened as the program opens it.
    std::unique_ptr<CSqliteDB> OpenLog() {
        // This object is separate from the one GetInstance returns, so a test can close and reopen
        // the log by dropping it. The check is an EXPECT because ASSERT macros cannot be used in a
        // function that returns a value.
        auto db = std::make_unique<CSqliteDB>();
        EXPECT_TRUE(db->OpenDefault());
        return db;
    }

private:
    std::string root_;
    // Held by pointer because it can only be made in SetUp, once root_ is known, and must end in
    // TearDown before the folder goes.
    std::unique_ptr<testsupport::ScopedEnv> dataHome_;
};

}  // namespace oplogtest
