// Import of another log database into this one.
#include "app/oplog/sqlite_db.h"
#include "platform/core/codec.h"

LogImportResult CSqliteDB::ImportLogFile(const std::wstring& path) {
    CSqliteDB source;
    const std::string utf8 = core::EncodeText(CP_UTF8, path);
    // Reading the schema is the first access to the file's content.
    if (utf8.size() > kMaxPathBytes || !source.OpenReadOnly(utf8) ||
        !source.ExecNarrow("select count(*) from sqlite_master"))
        return {LogImportOutcome::CannotOpen, 0};
    if (!source.TableExists(L"userlog")) return {LogImportOutcome::NoRows, 0};

    // Held to the end, so that rows written meanwhile by other threads never
    // fall into this transaction.
    CAutoLock hold(&lock_);
    if (!ExecNarrow("begin immediate")) return {LogImportOutcome::InsertFailed, 0};
    size_t rows = 0;
    bool insertFailed = false;
    const bool read =
        source.ForEachLogRow(L"select * from userlog", {}, [&](OperationLogEntry&& entry) {
            insertFailed = !InsertLogEntry(entry);
            rows += insertFailed ? 0 : 1;
            return !insertFailed;
        });
    if (!read || rows == 0 || !ExecNarrow("commit")) {
        ExecNarrow("rollback");
        if (insertFailed || (read && rows > 0)) return {LogImportOutcome::InsertFailed, 0};
        return {read ? LogImportOutcome::NoRows : LogImportOutcome::CannotOpen, 0};
    }
    return {LogImportOutcome::Done, rows};
}
