// The operation log against plain SQLite, each pair on the same kind of
// database file (WAL mode, synchronous=NORMAL) in a temporary data folder:
// (a) one row per call, autocommit, against a reused prepared INSERT;
// (b) the import of a 10,000-row file against reading the same rows and
//     inserting them in one transaction with prepared statements;
// (c) a filtered query over 100,000 rows into OperationLogEntry against a
//     prepared SELECT that reads the five columns.
#include <ftw.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/bench_home.h"
#include "app/operation_code.h"
#include "app/operation_log.h"
#include "app/oplog/sqlite_db.h"
#include "platform/core/codec.h"

namespace {

// Leaving updatetime out of an insert makes SQLite fill in the local time for that row. No index
// is declared beyond the id key, so a filter on username, operation or updatetime gets no help
// from this schema.
constexpr char kCreate[] =
    "create table userlog(id INTEGER PRIMARY KEY AUTOINCREMENT,username VARCHAR(128),"
    "operation INTEGER,updatetime TIMESTAMP default (datetime('now', 'localtime')),"
    "description DESCRIPTION VARCHAR(256) default null)";
// Description text of each generated or inserted row. Its static storage is what lets the inserts
// below bind it with SQLITE_STATIC, without a copy.
constexpr char kPath[] = "/media/D/2024-03-01/CH01_20240301_101500.h264";
constexpr int kImportRows = 10000;
constexpr int kQueryRows = 100000;

// Built on the first call and kept until the program exits, so all benchmarks here share one
// folder and need distinct file names in it.
const benchsupport::BenchHome& Home() {
    static benchsupport::BenchHome home("oplog-bench", {"XDG_DATA_HOME"}, [] { CSqliteDB::Release(); });
    return home;
}

std::wstring Wide(const std::string& text) { return core::DecodeText(CP_UTF8, text); }

// In WAL mode SQLite keeps -wal and -shm files beside the database; a leftover one must not meet a
// new database of the same name. Files that don't exist are ignored. Close connections to the path
// first.
void RemoveDatabase(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) remove((path + suffix).c_str());
}

// A plain connection configured as the player's own.
sqlite3* OpenPlain(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_busy_timeout(db, 60000);
    // WAL mode is stored in the database file, but synchronous belongs to the connection and must
    // be set at each open. With NORMAL, a WAL commit does not wait for a disk sync, which matters
    // most to the one-row transactions of (a).
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    // Fails harmlessly when the table is there.
    sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr);
    // The caller owns the connection and closes it, after finalizing its statements.
    return db;
}

// Second 49,999 gives "2024-03-01 13:53:19" and second 99,999 gives "2024-03-02 03:46:39". The
// zero-padded fields make text order equal time order, which the query's range comparison relies
// on. The day stays valid within March for seconds below 31 * 86,400.
std::string TimeText(int second) {
    char text[32];
    snprintf(text, sizeof text, "2024-03-%02d %02d:%02d:%02d", 1 + second / 86400,
             second / 3600 % 24, second / 60 % 60, second % 60);
    return text;
}

// A log file of `rows` rows: ten users, twenty codes, one row a second.
void WriteLogFile(const std::string& path, int rows) {
    RemoveDatabase(path);
    sqlite3* db = OpenPlain(path);
    // One transaction round all the inserts, since otherwise each row would be committed on its
    // own.
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into userlog(username,operation,updatetime,description) "
                       "values(?,?,?,?)",
                       -1, &insert, nullptr);
    for (int i = 0; i < rows; ++i) {
        // User and code both follow from i, so they are not independent: code 13 needs i % 20 ==
        // 3, and such a row has i % 10 == 3, which is user3. One row in twenty therefore has that
        // pair.
        const std::string user = "user" + std::to_string(i % 10);
        const std::string time = TimeText(i);
        // SQLITE_TRANSIENT makes SQLite copy the text, as bindings outlive the reset while these
        // strings die with each pass.
        sqlite3_bind_text(insert, 1, user.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, 10 + i % 20);
        sqlite3_bind_text(insert, 3, time.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, kPath, -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    // Closing the last connection moves the WAL's content into the main file, so readers start
    // from a complete database.
    sqlite3_close_v2(db);
}

// (a)

void BM_WriteOperationLog(benchmark::State& state) {
    Home();
    // Release comes before the removal, because on Linux a connection left open would go on
    // writing to the deleted file.
    CSqliteDB::Release();
    RemoveDatabase(Home().Root() + "/Player/data.db");
    // Widened once, ahead of the loop, so the conversion is not timed.
    const std::wstring path = Wide(kPath);
    for (auto _ : state) WriteOperationLog(kOpStop, path.c_str());
    CSqliteDB::Release();
}
BENCHMARK(BM_WriteOperationLog);

void BM_PlainPreparedInsert(benchmark::State& state) {
    const std::string path = Home().Root() + "/plain_insert.db";
    RemoveDatabase(path);
    sqlite3* db = OpenPlain(path);
    sqlite3_stmt* insert = nullptr;
    // Omits updatetime, so the column default is worked out for each row as part of the timed
    // insert.
    sqlite3_prepare_v2(db, "insert into userlog(username,operation,description) values(?,?,?)", -1,
                       &insert, nullptr);
    for (auto _ : state) {
        sqlite3_bind_text(insert, 1, "", 0, SQLITE_STATIC);
        sqlite3_bind_int(insert, 2, kOpStop);
        sqlite3_bind_text(insert, 3, kPath, -1, SQLITE_STATIC);
        // No transaction is open, so each step also commits its row.
        if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("insert failed");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close_v2(db);
}
BENCHMARK(BM_PlainPreparedInsert);

// (b)

const std::string& ImportSource() {
    // Written once, by whichever benchmark asks first; in a full run that is BM_ImportLogFile,
    // ahead of its loop.
    static const std::string path = [] {
        const std::string file = Home().Root() + "/import_source.db";
        WriteLogFile(file, kImportRows);
        return file;
    }();
    return path;
}

void BM_ImportLogFile(benchmark::State& state) {
    const std::string target = Home().Root() + "/import_target.db";
    const std::wstring source = Wide(ImportSource());
    for (auto _ : state) {
        // Each round needs an empty target, otherwise rows would pile up from round to round.
        // Making it is kept off the clock.
        state.PauseTiming();
        RemoveDatabase(target);
        auto db = std::make_unique<CSqliteDB>();
        db->Open(Wide(target));
        db->ExecNarrow("PRAGMA journal_mode=WAL");
        db->ExecNarrow("PRAGMA synchronous=NORMAL");
        db->CreateLogTable();
        state.ResumeTiming();
        if (db->ImportLogFile(source).rows != kImportRows) state.SkipWithError("import failed");
    }
    state.SetItemsProcessed(state.iterations() * kImportRows);
}
BENCHMARK(BM_ImportLogFile)->Unit(benchmark::kMillisecond);

void BM_PlainCopyInOneTransaction(benchmark::State& state) {
    const std::string target = Home().Root() + "/copy_target.db";
    for (auto _ : state) {
        state.PauseTiming();
        RemoveDatabase(target);
        sqlite3* db = OpenPlain(target);
        state.ResumeTiming();
        sqlite3* source = nullptr;
        sqlite3_open_v2(ImportSource().c_str(), &source, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(source, "select username,operation,updatetime,description from userlog",
                           -1, &select, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "insert into userlog(username,operation,updatetime,description) "
                           "values(?,?,?,?)",
                           -1, &insert, nullptr);
        // Takes the write lock at once instead of at the first insert.
        sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
        int rows = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            // Select columns count from 0 and parameters from 1, so text columns 0, 2 and 3 go to
            // parameters 1, 3 and 4; the integer operation, column 1, goes to parameter 2 below.
            // The text is copied because column pointers die at the next step of the select.
            for (int column : {0, 2, 3})
                sqlite3_bind_text(insert, column + 1,
                                  reinterpret_cast<const char*>(sqlite3_column_text(select, column)),
                                  sqlite3_column_bytes(select, column), SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 2, sqlite3_column_int(select, 1));
            // Adds 1 only for a row that went in, so the check after the commit catches any failed
            // insert.
            rows += sqlite3_step(insert) == SQLITE_DONE;
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_finalize(insert);
        sqlite3_finalize(select);
        sqlite3_close_v2(source);
        if (rows != kImportRows) state.SkipWithError("copy failed");
        // Closing the target may have to write the WAL back into the file, so it stays untimed.
        state.PauseTiming();
        sqlite3_close_v2(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kImportRows);
}
BENCHMARK(BM_PlainCopyInOneTransaction)->Unit(benchmark::kMillisecond);

// (c)

const std::string& QuerySource() {
    static const std::string path = [] {
        const std::string file = Home().Root() + "/query.db";
        WriteLogFile(file, kQueryRows);
        return file;
    }();
    return path;
}

// user3 with code 13 within the first 50,000 seconds: 250 rows.
const std::string kFrom = TimeText(0);
// Second 49,999, the last of the first half. Rows 3, 23, ... 49,983 match user3 and code 13, which
// makes 50,000 / 20 = 2,500 rows.
const std::string kTo = TimeText(kQueryRows / 2 - 1);

void BM_QueryLogs(benchmark::State& state) {
    CSqliteDB db;
    db.Open(Wide(QuerySource()));
    const std::wstring from = Wide(kFrom);
    const std::wstring to = Wide(kTo);
    size_t found = 0;
    for (auto _ : state) {
        // A new vector each round, as in the plain select, so both sides pay for its growth.
        std::vector<OperationLogEntry> rows;
        db.QueryLogs(L"user3", 13, from, to, rows);
        found = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    // Reported by both query benchmarks, so a difference in what they match shows up beside the
    // times.
    state.counters["rows"] = static_cast<double>(found);
}
BENCHMARK(BM_QueryLogs)->Unit(benchmark::kMillisecond);

void BM_PlainPreparedSelect(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(QuerySource().c_str(), &db);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db,
                       "select id,username,operation,updatetime,description from userlog where "
                       "username = ? and operation = ? and updatetime >= ? and updatetime <= ?",
                       -1, &select, nullptr);
    // Owns its strings, because SQLite's column text is gone after the next step.
    struct Row {
        int id;
        std::string username;
        int operation;
        std::string updatetime;
        std::string description;
    };
    size_t found = 0;
    for (auto _ : state) {
        // SQLITE_STATIC suits these bindings: the literal and the two namespace-level strings
        // outlive the statement.
        sqlite3_bind_text(select, 1, "user3", -1, SQLITE_STATIC);
        sqlite3_bind_int(select, 2, 13);
        sqlite3_bind_text(select, 3, kFrom.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(select, 4, kTo.c_str(), -1, SQLITE_STATIC);
        std::vector<Row> rows;
        const auto text = [&](int column) {
            return std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, column)),
                               static_cast<size_t>(sqlite3_column_bytes(select, column)));
        };
        while (sqlite3_step(select) == SQLITE_ROW)
            rows.push_back({sqlite3_column_int(select, 0), text(1), sqlite3_column_int(select, 2),
                            text(3), text(4)});
        // Needed before the next round can bind again; it also ends the read that the select holds
        // open.
        sqlite3_reset(select);
        found = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = static_cast<double>(found);
    sqlite3_finalize(select);
    sqlite3_close_v2(db);
}
BENCHMARK(BM_PlainPreparedSelect)->Unit(benchmark::kMillisecond);

}  // namespace
