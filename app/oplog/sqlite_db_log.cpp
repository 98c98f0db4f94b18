// The operation-log table of CSqliteDB.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include "app/oplog/sqlite_db.h"
#include "foundation/helpers/debug_output.h"
#include "foundation/helpers/file_helpers.h"
#include "platform/core/codec.h"
#include "platform/core/folders.h"
#include "platform/core/owner_only.h"

namespace {

// QueryLogs appends its where clause directly to this text, so nothing may follow the table name.
constexpr wchar_t kSelectAll[] = L"select * from userlog";

// The log is the owner's alone. SQLite makes its journal, WAL and shared
// memory files with the database's mode, so the database is made 0600
// before SQLite sees it; files an older run left wider are narrowed.
void KeepDatabaseOwnerOnly(const std::string& path) {
    // Without O_TRUNC an existing log keeps its content. O_NOFOLLOW refuses a symbolic link under
    // the name, and O_NONBLOCK keeps the open from waiting on a FIFO. A failure is not reported
    // here, as the open that follows decides.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd >= 0) {
        core::NarrowToOwnerOnly(fd);
        close(fd);
    }
    for (const char* companion : {"-wal", "-shm", "-journal"}) core::NarrowToOwnerOnly(path + companion);
}

}  // namespace

bool CSqliteDB::OpenDefault() {
    char dataFolder[MAX_PATH];
    if (!GetAppDataPathA(dataFolder)) {
        DebugPrintf("sqlite3: OpenDB() failed: no data folder");
        return false;
    }
    const std::string folder = std::string(dataFolder) + "/Player";
    const std::string path = folder + "/data.db";
    {
        // Set before the open, so GetPath and GetFolder name the intended place even if it fails.
        CAutoLock hold(&lock_);
        path_ = core::DecodeText(CP_UTF8, path);
    }
    // An existing database is kept whatever its dates or content: the log
    // is an audit trail, and a file SQLite cannot read only makes the
    // statements below fail.
    core::MakePrivateFolders(folder);
    // Must come before Open, which would create a missing file with SQLite's default mode.
    KeepDatabaseOwnerOnly(path);
    if (!Open(core::DecodeText(CP_UTF8, path))) {
        DebugPrintf("sqlite3: OpenDB() failed: %s", path.c_str());
        return false;
    }
    ExecNarrow("PRAGMA journal_mode=WAL");
    // In WAL mode this syncs at checkpoints instead of at each commit: a power cut may lose the
    // last rows but does not damage the database.
    ExecNarrow("PRAGMA synchronous=NORMAL");
    if (!TableExists(L"userlog")) CreateLogTable();
    return true;
}

// The default updatetime is local time as "yyyy-mm-dd hh:mm:ss", whose text order is its time
// order; the range filter of QueryLogs depends on that. AUTOINCREMENT never gives out the id of a
// deleted row again. SQLite does not enforce the VARCHAR lengths, so readers cut the texts
// themselves.
bool CSqliteDB::CreateLogTable() {
    ExecNarrow(
        "create table userlog(id INTEGER PRIMARY KEY AUTOINCREMENT,username VARCHAR(128),"
        "operation INTEGER,updatetime TIMESTAMP default (datetime('now', 'localtime')),"
        "description DESCRIPTION VARCHAR(256) default null)");
    return true;
}

// Both texts are fixed and have parameters, so ExecNarrow prepares each once and keeps it for
// later rows.
bool CSqliteDB::InsertLog(const std::wstring& user, int operation,
                          const std::wstring& description) {
    if (description.empty())
        return ExecNarrow("insert into userlog(username,operation) values(?,?)", {user, operation});
    return ExecNarrow("insert into userlog(username,operation,description) values(?,?,?)",
                      {user, operation, description});
}

// The id is left out on purpose: an imported row gets a new one and cannot collide with a row
// already here.
bool CSqliteDB::InsertLogEntry(const OperationLogEntry& entry) {
    if (entry.description.empty())
        return Exec(L"insert into userlog(username,operation,updatetime) values(?,?,?)",
                    {entry.username, entry.operation, entry.updatetime});
    return Exec(L"insert into userlog(username,operation,updatetime,description) values(?,?,?,?)",
                {entry.username, entry.operation, entry.updatetime, entry.description});
}

// Column indices are looked up once, before the loop. A column the table lacks has index -1 and
// reads as 0 or empty text, so files with fewer columns still load. `take` runs with this
// instance's lock held and must not start another query on it, which would replace the statement
// being read.
bool CSqliteDB::ForEachLogRow(const std::wstring& select, const std::vector<SqlValue>& values,
                              const std::function<bool(OperationLogEntry&&)>& take) {
    // The current statement is shared: no other thread may query until the
    // loop is over.
    CAutoLock hold(&lock_);
    if (!Query(select, values)) return false;
    const int id = FindColumn("id");
    const int username = FindColumn("username");
    const int operation = FindColumn("operation");
    const int updatetime = FindColumn("updatetime");
    const int description = FindColumn("description");
    while (!IsEof()) {
        OperationLogEntry entry;
        entry.id = ColumnInt(id);
        entry.username = CutToUtf16Units(ColumnText(username), kMaxLogUserUnits);
        entry.operation = ColumnInt(operation);
        entry.updatetime = CutToUtf16Units(ColumnText(updatetime), kMaxLogTimeUnits);
        entry.description = ColumnText(description);
        // The statement is still open when `take` stops the loop, so it is finalized here; a
        // failing Next has already done so itself.
        if (!take(std::move(entry))) {
            Finalize();
            return false;
        }
        if (!Next()) return false;
    }
    Finalize();
    return true;
}

bool CSqliteDB::ReadLogRows(const std::wstring& select, const std::vector<SqlValue>& values,
                            std::vector<OperationLogEntry>& entries) {
    // Rows are gathered apart and moved over only after the last step, so a failure halfway leaves
    // `entries` as it was.
    std::vector<OperationLogEntry> rows;
    if (!ForEachLogRow(select, values, [&rows](OperationLogEntry&& entry) {
            rows.push_back(std::move(entry));
            return true;
        }))
        return false;
    entries.insert(entries.end(), std::make_move_iterator(rows.begin()),
                   std::make_move_iterator(rows.end()));
    return true;
}

bool CSqliteDB::QueryLogs(const std::wstring& user, int operation, const std::wstring& from,
                          const std::wstring& to, std::vector<OperationLogEntry>& entries) {
    std::wstring conditions;
    std::vector<SqlValue> values;
    // Adds condition and value together, so the values stay in the order of their placeholders.
    // User "anna" with operation 1 gives " where username = ? and operation = ?" and the values
    // "anna" and 1.
    const auto add = [&](const wchar_t* condition, SqlValue value) {
        conditions += conditions.empty() ? L" where " : L" and ";
        conditions += condition;
        values.push_back(std::move(value));
    };
    if (!user.empty()) add(L"username = ?", user);
    if (operation != 0 && operation != -1) add(L"operation = ?", operation);
    // One bound alone is ignored. As the comparison is by text, a `to` without a time of day
    // leaves out that day's rows, since the longer text sorts after its own beginning.
    if (!from.empty() && !to.empty()) {
        add(L"updatetime >= ?", from);
        add(L"updatetime <= ?", to);
    }
    return ReadLogRows(kSelectAll + conditions, values, entries);
}

// There is no "order by", so callers must not count on an order of the rows.
bool CSqliteDB::QueryAllLogs(std::vector<OperationLogEntry>& entries) {
    return ReadLogRows(kSelectAll, {}, entries);
}
