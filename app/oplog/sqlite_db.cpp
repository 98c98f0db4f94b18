// The connection, statements and column getters of CSqliteDB.
#include "app/oplog/sqlite_db.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "foundation/helpers/debug_output.h"
#include "platform/core/codec.h"
#include "platform/core/regular_file.h"

namespace {

constexpr size_t kMaxColumnNameBytes = 127;
// SQLite retries a locked database this long before a statement fails as busy. The caller keeps
// lock_ meanwhile, so other threads using the same instance wait too.
constexpr int kBusyTimeoutMs = 60000;
constexpr size_t kMaxReusedStatements = 16;

std::mutex g_instanceLock;
CSqliteDB* g_instance = nullptr;

std::string ToUtf8(std::wstring_view text) { return core::EncodeText(CP_UTF8, text); }

}  // namespace

CSqliteDB::CSqliteDB() = default;

CSqliteDB::~CSqliteDB() {
    Finalize();
    Close();
}

// The lock is held through OpenDefault, so a second thread gets the instance only once the open
// has been tried. A failed open keeps the instance, and it is not tried again until Release.
CSqliteDB* CSqliteDB::GetInstance() {
    std::lock_guard hold(g_instanceLock);
    if (!g_instance) {
        g_instance = new CSqliteDB();
        g_instance->OpenDefault();
    }
    return g_instance;
}

// g_instanceLock guards the pointer, not its use: no thread may still work with a pointer from
// GetInstance when this runs.
void CSqliteDB::Release() {
    std::lock_guard hold(g_instanceLock);
    delete g_instance;
    g_instance = nullptr;
}

// The path is remembered even when the open then fails. OpenDefault sets path_ beforehand, so its
// own call changes nothing here.
bool CSqliteDB::Open(const std::wstring& path) {
    {
        CAutoLock hold(&lock_);
        if (path_.empty()) path_ = path;
    }
    const std::string utf8 = ToUtf8(path);
    // The limit counts bytes, not characters: 200 characters of three bytes each make 600 and are
    // refused.
    if (utf8.size() > kMaxPathBytes) {
        DebugPrintf("sqlite3: path of %zu bytes refused", utf8.size());
        return false;
    }
    return OpenUtf8(utf8);
}

// Neither checks the length limit nor sets path_; Open does both. A connection that already has a
// handle is refused until Close.
bool CSqliteDB::OpenUtf8(const std::string& path) {
    CAutoLock hold(&lock_);
    if (db_) return false;
    // A missing file is made; anything else under the name must be a
    // regular file, or SQLite's open would wait on it.
    if (!core::OpensAsRegularFile(path.c_str()) && errno != ENOENT) {
        DebugPrintf("sqlite3: %s is not a readable regular file: %s", path.c_str(), strerror(errno));
        return false;
    }
    // SQLite normally hands back a handle even when the open fails. It stays in db_, where
    // ReportError reads its message and Close releases it.
    const int result = sqlite3_open(path.c_str(), &db_);
    if (!db_) return false;
    if (result != SQLITE_OK) {
        ReportError("open");
        return false;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    return true;
}

// Unlike OpenUtf8, a missing file is an error here and is not created.
bool CSqliteDB::OpenReadOnly(const std::string& path) {
    CAutoLock hold(&lock_);
    if (db_) return false;
    // SQLite's own open would wait forever on a FIFO under the picked name.
    if (!core::OpensAsRegularFile(path.c_str())) {
        DebugPrintf("sqlite3: %s is not a readable regular file: %s", path.c_str(), strerror(errno));
        return false;
    }
    const int result = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
    if (!db_) return false;
    if (result != SQLITE_OK) {
        ReportError("open");
        return false;
    }
    // The file comes from outside: no writes through a crafted schema, no
    // functions from its views or triggers, no extensions.
    const bool configured =
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) == SQLITE_OK &&
        sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) == SQLITE_OK &&
        sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr) == SQLITE_OK;
    // A setting that SQLite does not accept refuses the file, so no statement runs without all
    // three in force.
    if (!configured) {
        ReportError("configure");
        return false;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    return true;
}

// The statements belong to the connection and go first; sqlite3_close_v2 would otherwise keep it
// alive until the last one is finalized. Calling this again does no harm, and path_ is kept.
bool CSqliteDB::Close() {
    CAutoLock hold(&lock_);
    FinalizeLocked();
    FinalizeReusedLocked();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    return true;
}

void CSqliteDB::ReportError(const char* what) const {
    DebugPrintf("sqlite3: %s: %s", what, db_ ? sqlite3_errmsg(db_) : "no connection");
}

// Needs an open connection and the lock held. SQLite compiles only the first statement of the
// text, and the rest is ignored. A text with nothing to compile, such as a lone comment, yields no
// statement without an error and counts as a failure here.
sqlite3_stmt* CSqliteDB::Prepare(const std::string& text) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, text.c_str(), static_cast<int>(text.size()), &statement, nullptr) !=
            SQLITE_OK ||
        !statement) {
        DebugPrintf("sqlite3: cannot prepare %s: %s", text.c_str(), sqlite3_errmsg(db_));
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

// A value that is neither integer nor text binds as null. SQLITE_TRANSIENT makes SQLite copy the
// text, which Query relies on: its statement is stepped by Next long after the caller's values are
// gone. More values than placeholders fail; placeholders left without a value read as null.
bool CSqliteDB::Bind(sqlite3_stmt* statement, const std::vector<SqlValue>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        // SQL parameters count from 1, the vector from 0.
        const int index = static_cast<int>(i) + 1;
        const SqlValue::Value& value = values[i].Get();
        int result = SQLITE_OK;
        if (const auto* number = std::get_if<int64_t>(&value))
            result = sqlite3_bind_int64(statement, index, *number);
        else if (const auto* utf8 = std::get_if<std::string>(&value))
            result = sqlite3_bind_text64(statement, index, utf8->data(), utf8->size(),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
        else
            result = sqlite3_bind_null(statement, index);
        if (result != SQLITE_OK) {
            ReportError("bind");
            return false;
        }
    }
    return true;
}

// On success the caller owns the statement and must finalize it; on failure `out` is not written.
bool CSqliteDB::PrepareAndBind(const std::string& text, const std::vector<SqlValue>& values,
                               sqlite3_stmt** out) {
    sqlite3_stmt* statement = Prepare(text);
    if (!statement) return false;
    if (!Bind(statement, values)) {
        sqlite3_finalize(statement);
        return false;
    }
    *out = statement;
    return true;
}

// The map keeps ownership: callers reset the statement and never finalize it. The key is the exact
// text, so values belong in parameters, or each one would take its own place in the map.
sqlite3_stmt* CSqliteDB::ReusedStatement(const std::string& text) {
    if (const auto found = reused_.find(text); found != reused_.end()) return found->second;
    // The program runs a handful of such texts; a caller with many more
    // starts the set again rather than growing it.
    if (reused_.size() >= kMaxReusedStatements) FinalizeReusedLocked();
    sqlite3_stmt* statement = Prepare(text);
    if (statement) reused_.emplace(text, statement);
    return statement;
}

// Ends every pointer ReusedStatement has handed out, so it may run only while none of them is in
// use; the lock sees to that.
void CSqliteDB::FinalizeReusedLocked() {
    for (const auto& [text, statement] : reused_) sqlite3_finalize(statement);
    reused_.clear();
}

bool CSqliteDB::Exec(const std::wstring& statement, const std::vector<SqlValue>& values,
                     int64_t* rowId) {
    return ExecNarrow(ToUtf8(statement), values, rowId);
}

// Binds, steps to the end and releases the statement, all under one hold of the lock. The current
// statement of Query is not touched, so the getters still work afterwards.
bool CSqliteDB::ExecNarrow(const std::string& text, const std::vector<SqlValue>& values,
                           int64_t* rowId) {
    CAutoLock hold(&lock_);
    if (!db_ || text.empty()) return false;
    // Statements with parameters are the ones run again and again.
    const bool reuse = !values.empty();
    sqlite3_stmt* statement = reuse ? ReusedStatement(text) : Prepare(text);
    if (!statement) return false;
    // A kept statement must be reset before it can be bound again, and an unreset one could hold
    // its database lock. Reset leaves the old values bound, so they are cleared separately.
    const auto release = [&] {
        if (!reuse) {
            sqlite3_finalize(statement);
            return;
        }
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    };
    if (!Bind(statement, values)) {
        release();
        return false;
    }
    int result;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    // The message is read before release makes further SQLite calls on the connection.
    if (result != SQLITE_DONE) ReportError("exec");
    release();
    if (result != SQLITE_DONE) return false;
    // Still under the lock, so no other thread's insert on this connection can change the id
    // first. After a statement other than an insert it is the id of an earlier one.
    if (rowId) *rowId = sqlite3_last_insert_rowid(db_);
    return true;
}

// The previous current statement is dropped even if the new one then fails. The new one takes its
// place only after its first step succeeds. No rows is a success with IsEof true, so callers test
// both.
bool CSqliteDB::Query(const std::wstring& text, const std::vector<SqlValue>& values) {
    const std::string utf8 = ToUtf8(text);
    CAutoLock hold(&lock_);
    if (!db_ || utf8.empty()) return false;
    FinalizeLocked();
    sqlite3_stmt* statement = nullptr;
    if (!PrepareAndBind(utf8, values, &statement)) return false;
    const int result = sqlite3_step(statement);
    if (result != SQLITE_ROW && result != SQLITE_DONE) {
        ReportError("query");
        sqlite3_finalize(statement);
        return false;
    }
    statement_ = statement;
    eof_ = result == SQLITE_DONE;
    columnCount_ = sqlite3_column_count(statement);
    return true;
}

// Reaching the end also returns true; only IsEof tells it from a row. Do not call it again after
// the end, as SQLite would start the query over. A failed step finalizes the statement.
bool CSqliteDB::Next() {
    CAutoLock hold(&lock_);
    if (!statement_) return false;
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) {
        eof_ = true;
        return true;
    }
    ReportError("next");
    FinalizeLocked();
    return false;
}

bool CSqliteDB::IsEof() const {
    CAutoLock hold(&lock_);
    return eof_;
}

void CSqliteDB::Finalize() {
    CAutoLock hold(&lock_);
    FinalizeLocked();
}

// With eof_ set to true, a loop on IsEof ends at once when there is no current statement.
void CSqliteDB::FinalizeLocked() {
    if (statement_) {
        // A step that failed reports its error here again; it was reported.
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }
    eof_ = true;
    columnCount_ = 0;
}

// The getters call this with lock_ already held, so the lock has to be recursive. Of several
// columns with the same name the first is found.
int CSqliteDB::FindColumn(const char* name) const {
    CAutoLock hold(&lock_);
    if (!statement_ || !name) return -1;
    for (int i = 0; i < columnCount_; ++i) {
        const char* column = sqlite3_column_name(statement_, i);
        if (column && sqlite3_stricmp(column, name) == 0) return i;
    }
    return -1;
}

int CSqliteDB::FindColumnW(const std::wstring& name) const {
    const std::string narrow = ToUtf8(name);
    if (narrow.size() > kMaxColumnNameBytes) return -1;
    return FindColumn(narrow.c_str());
}

// Takes -1 for a missing column, as FindColumn returns it. SQLite itself turns a null into 0 and
// converts text to a number.
int CSqliteDB::ColumnInt(int column) const {
    return statement_ && column >= 0 ? sqlite3_column_int(statement_, column) : 0;
}

std::wstring CSqliteDB::ColumnText(int column) const {
    if (!statement_ || column < 0) return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // Asked for after sqlite3_column_text, which may convert the value; the size then belongs to
    // the converted text.
    const int size = sqlite3_column_bytes(statement_, column);
    if (!text || size <= 0) return {};
    // Cut after decoding, because legacy text can grow when it becomes UTF-8 and the limit counts
    // the result.
    return CutToUtf8Bytes(core::DecodeDeviceText(std::string_view(text, static_cast<size_t>(size))),
                          kMaxLogTextBytes);
}

// One hold covers the lookup and the read, so no other thread can replace the statement between
// them and make the index wrong.
int CSqliteDB::GetInt(const std::wstring& name) const {
    CAutoLock hold(&lock_);
    return ColumnInt(FindColumnW(name));
}

std::wstring CSqliteDB::GetText(const std::wstring& name) const {
    CAutoLock hold(&lock_);
    return ColumnText(FindColumnW(name));
}

void CSqliteDB::GetTextNarrow(const std::wstring& name, char* buffer, size_t size) const {
    if (!buffer || size == 0) return;
    CAutoLock hold(&lock_);
    const int column = FindColumnW(name);
    // A column that was found also proves that statement_ is set, so the calls below need no check
    // of their own.
    if (column < 0) return;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    const int stored = sqlite3_column_bytes(statement_, column);
    const std::string_view bytes(text ? text : "",
                                 text && stored > 0 ? static_cast<size_t>(stored) : 0);
    // One byte is kept for the terminator: a size of 4 leaves room for 3 bytes of text.
    const size_t length = Utf8PrefixLength(bytes, size - 1);
    bytes.copy(buffer, length);
    buffer[length] = '\0';
}

bool CSqliteDB::GetBlob(const std::wstring& name, std::vector<uint8_t>* data) const {
    if (!data) return false;
    CAutoLock hold(&lock_);
    const int column = FindColumnW(name);
    if (column < 0) return true;
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    // A null or empty value gives an empty vector, unlike a missing column, which leaves it
    // untouched.
    data->assign(bytes, bytes + (bytes && size > 0 ? size : 0));
    return true;
}

// Runs through Query and so ends whatever statement was current; do not call it while reading
// rows. A failed query also gives false.
bool CSqliteDB::TableExists(const std::wstring& name) {
    CAutoLock hold(&lock_);
    if (!Query(L"SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", {name}))
        return false;
    const bool found = !IsEof();
    Finalize();
    return found;
}

std::wstring CSqliteDB::GetPath() const {
    CAutoLock hold(&lock_);
    return path_;
}

// "/home/a/data.db" gives "/home/a", and "/data.db" gives an empty text.
std::wstring CSqliteDB::GetFolder() const {
    CAutoLock hold(&lock_);
    const size_t slash = path_.rfind(L'/');
    return slash == std::wstring::npos ? path_ : path_.substr(0, slash);
}
