// Arbitrary bytes as the database a user picks for the operation-log import,
// imported into a fresh log in memory. Done must add exactly the rows it
// reports, and every other outcome none. SQLite follows symbolic links to
// name a file, so the bytes go to a real file of the run, not a memory file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/oplog/sqlite_db.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// One file in the temporary folder for the whole run, removed at its end.
class PickedFile {
public:
    PickedFile() {
        const char* folder = std::getenv("TMPDIR");
        path_ = std::string(folder != nullptr && *folder != 0 ? folder : "/tmp") + "/oplog_import_XXXXXX";
        const int fd = mkstemp(path_.data());
        Check(fd >= 0);
        close(fd);
    }
    ~PickedFile() { unlink(path_.c_str()); }
    PickedFile(const PickedFile&) = delete;
    PickedFile& operator=(const PickedFile&) = delete;

    bool Write(const uint8_t* data, size_t size) const {
        const int fd = open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) return false;
        const bool written = size == 0 || write(fd, data, size) == static_cast<ssize_t>(size);
        close(fd);
        return written;
    }
    std::wstring WidePath() const { return std::wstring(path_.begin(), path_.end()); }

private:
    std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const PickedFile picked;
    if (!picked.Write(data, size)) return 0;
    CSqliteDB log;
    Check(log.OpenUtf8(":memory:") && log.CreateLogTable());
    const LogImportResult result = log.ImportLogFile(picked.WidePath());
    std::vector<OperationLogEntry> entries;
    Check(log.QueryAllLogs(entries));
    Check(entries.size() == (result.outcome == LogImportOutcome::Done ? result.rows : 0));
    Check(result.outcome != LogImportOutcome::Done || result.rows > 0);
    return 0;
}
