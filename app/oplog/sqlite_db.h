// The operation-log database: one SQLite connection with the few statements
// the program needs, and the table "userlog" of the operation log. Every
// value from outside is a bound parameter; only the fixed table and column
// names are statement text. Texts are stored as UTF-8 and read back as UTF-8
// when valid, else in the legacy code page, as older files hold them.
//
// One instance is the process-wide log ($XDG_DATA_HOME/Player/data.db in WAL
// mode); the import opens the file it reads with a second, read-only one.
// Every call may come from any thread: the connection and the current
// statement are used under the instance's lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/oplog/operation_log_entry.h"
#include "app/oplog/sql_value.h"
#include "foundation/helpers/mutex_lock.h"

struct sqlite3;
struct sqlite3_stmt;

enum class LogImportOutcome {
    CannotOpen,    // not a readable database
    NoRows,        // no table "userlog", or an empty one
    InsertFailed,  // rolled back: none of the file's rows were kept
    Done,
};

struct LogImportResult {
    LogImportOutcome outcome = LogImportOutcome::CannotOpen;
    size_t rows = 0;  // rows added, for Done
};

class CSqliteDB {
public:
    // The longest path, in bytes of UTF-8, that a connection opens.
    static constexpr size_t kMaxPathBytes = 511;

    CSqliteDB();
    virtual ~CSqliteDB();
    CSqliteDB(const CSqliteDB&) = delete;
    CSqliteDB& operator=(const CSqliteDB&) = delete;

    // The process-wide log, opened with OpenDefault when first asked for;
    // after a failed open its statements fail quietly.
    static CSqliteDB* GetInstance();
    // Closes and deletes the process-wide log; the next GetInstance opens it
    // anew.
    static void Release();

    // Connection. A path is remembered by the first Open. Paths over 511
    // bytes of UTF-8 are refused.
    bool Open(const std::wstring& path);
    bool OpenUtf8(const std::string& path);
    bool Close();

    // Runs one statement to its end.
    bool Exec(const std::wstring& statement, const std::vector<SqlValue>& values = {},
              int64_t* rowId = nullptr);
    bool ExecNarrow(const std::string& statement, const std::vector<SqlValue>& values = {},
                    int64_t* rowId = nullptr);

    // Prepares a query and steps to its first row, which becomes the current
    // statement for the getters, Next and Finalize.
    bool Query(const std::wstring& statement, const std::vector<SqlValue>& values = {});
    bool Next();
    bool IsEof() const;
    void Finalize();

    // Columns of the current statement, found by name ignoring ASCII case.
    int FindColumn(const char* name) const;
    int FindColumnW(const std::wstring& name) const;
    // 0 without a statement or column.
    int GetInt(const std::wstring& name) const;
    // At most kMaxLogTextBytes bytes of UTF-8, never a split character;
    // empty without a statement or column.
    std::wstring GetText(const std::wstring& name) const;
    // The stored bytes, cut to size - 1 bytes (not inside a UTF-8 sequence)
    // and terminated; a missing column leaves the buffer as it was and a
    // size of 0 writes nothing.
    void GetTextNarrow(const std::wstring& name, char* buffer, size_t size) const;
    // False for a null `data`; true with `data` untouched when the column is
    // missing.
    bool GetBlob(const std::wstring& name, std::vector<uint8_t>* data) const;

    bool TableExists(const std::wstring& name);
    std::wstring GetPath() const;
    // The path up to its last '/' (the whole path without one).
    std::wstring GetFolder() const;

    // The operation log.
    bool OpenDefault();
    bool CreateLogTable();
    // updatetime and id take their defaults; an empty description stays null.
    bool InsertLog(const std::wstring& user, int operation, const std::wstring& description);
    // The entry's own time and a new id.
    bool InsertLogEntry(const OperationLogEntry& entry);
    // Appends one entry per row of the query; the vector is unchanged when it
    // fails. True also without rows.
    bool ReadLogRows(const std::wstring& select, const std::vector<SqlValue>& values,
                     std::vector<OperationLogEntry>& entries);
    // Filters, each only when given: the user (not empty), the operation
    // (neither 0 nor -1), and updatetime from..to inclusive, compared as text
    // (both not empty).
    bool QueryLogs(const std::wstring& user, int operation, const std::wstring& from,
                   const std::wstring& to, std::vector<OperationLogEntry>& entries);
    bool QueryAllLogs(std::vector<OperationLogEntry>& entries);

    // Adds every row of another log database in one transaction, each with a
    // new id and its own time. The file is opened read-only with a defensive
    // configuration and is never written.
    LogImportResult ImportLogFile(const std::wstring& path);

private:
    bool OpenReadOnly(const std::string& path);
    // Runs the query and hands every row to `take`, under the lock from the
    // first step to the last. False when the query or a step fails or `take`
    // stops it.
    bool ForEachLogRow(const std::wstring& select, const std::vector<SqlValue>& values,
                       const std::function<bool(OperationLogEntry&&)>& take);
    int ColumnInt(int column) const;
    std::wstring ColumnText(int column) const;
    bool PrepareAndBind(const std::string& statement, const std::vector<SqlValue>& values,
                        sqlite3_stmt** statement_out);
    sqlite3_stmt* Prepare(const std::string& text);
    bool Bind(sqlite3_stmt* statement, const std::vector<SqlValue>& values);
    // A statement with parameters, prepared once and kept for the next run
    // of the same text (the log's inserts run once per user action); lock
    // held. Null when it does not prepare.
    sqlite3_stmt* ReusedStatement(const std::string& text);
    void FinalizeReusedLocked();
    void FinalizeLocked();
    void ReportError(const char* what) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> reused_;
    bool eof_ = true;
    int columnCount_ = 0;
    mutable CMutexLock lock_;
    std::wstring path_;
};
