/*
 * Walks the recorders' event logs record by record and hands each recognised entry to a callback.
 * SearchRecorderLogs picks the files; ReadFile opens one, passes the descriptor to the reader's
 * ReadDescriptor and closes it again. The readers go strictly forward, so the head has to be
 * consumed before the first record. Raw codes are translated by the tarvik_event_codes functions
 * before Report passes the event on.
 */
#include "plugins/multi/tarvik_logs.h"

#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/byte_reader.h"
#include "platform/core/fd_io.h"
#include "platform/core/folder_listing.h"
#include "platform/core/regular_file.h"
#include "plugins/multi/recording_name.h"
#include "plugins/multi/tarvik_event_codes.h"

namespace {

constexpr size_t kTarvikHeadBytes = 32;
constexpr size_t kTarvikCountAt = 4;
constexpr size_t kTarvikRecordBytes = 48;
constexpr size_t kTarvikKindAt = 8;
constexpr size_t kTarvikValueAt = 12;

constexpr size_t kBinHeadBytes = 768;
constexpr size_t kAlarmRecordBytes = 100;
constexpr size_t kAlarmCodeAt = 4;
constexpr size_t kAlarmTimeAt = 8;
constexpr size_t kOperationRecordBytes = 32;
constexpr size_t kOperationTimeAt = 4;
constexpr size_t kOperationCodeAt = 12;

// True when exactly `size` bytes were read; a short read ends a log.
bool ReadRecord(int fd, uint8_t* out, size_t size) {
    return core::ReadExactly(fd, out, size).bytes == size;
}

// Callers pass fixed offsets whose four bytes lie inside their buffers, so the results of Seek and
// ReadU32 are not looked at.
uint32_t U32At(const uint8_t* record, size_t size, size_t at) {
    core::ByteReader reader(record, size);
    uint32_t value = 0;
    reader.Seek(at);
    reader.ReadU32(value);
    return value;
}

// The six time fields at `fields` (year, month, day, hour, minute, second)
// with the year already decoded.
SYSTEMTIME LogTime(const uint8_t* fields, int year) {
    // Day of the week and milliseconds stay 0. fields[0] is left to the caller because the two log
    // families decode the year byte differently.
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(static_cast<int8_t>(fields[1]));
    time.wDay = static_cast<WORD>(static_cast<int8_t>(fields[2]));
    time.wHour = static_cast<WORD>(static_cast<int8_t>(fields[3]));
    time.wMinute = static_cast<WORD>(static_cast<int8_t>(fields[4]));
    time.wSecond = static_cast<WORD>(static_cast<int8_t>(fields[5]));
    return time;
}

// The binary logs' year byte: a value below 1970 counts from 2000, and a
// byte always is.
int BinLogYear(uint8_t stored) { return stored + 2000; }

bool NameHas(const char* name, const char* part) {
    const std::string text = name;
    const std::string wanted = part;
    // Tries every start position, ignoring case. The bound keeps each comparison inside the text,
    // and a name shorter than `part` never enters the loop.
    for (size_t at = 0; at + wanted.size() <= text.size(); ++at)
        if (strncasecmp(text.c_str() + at, wanted.c_str(), wanted.size()) == 0) return true;
    return false;
}

// The files (not folders) matching the pattern part of `patternPath`, in the
// folder up to its last '/' or '\', as folder + name.
std::vector<std::string> ListLogs(const std::string& patternPath) {
    std::vector<std::string> paths;
    const size_t separator = patternPath.find_last_of("/\\");
    if (separator == std::string::npos) return paths;
    const std::string folder = patternPath.substr(0, separator + 1);
    const auto entries = core::ListFolder(folder, patternPath.substr(separator + 1));
    // A folder that cannot be listed counts as one without logs.
    if (!entries) return paths;
    for (const core::FolderEntry& entry : *entries)
        if (!entry.isFolder) paths.push_back(folder + entry.name);
    return paths;
}

// The folder above `folder`, with its trailing separator: `folder` cut at its
// last separator, then after the separator before that.
std::string ParentFolder(std::string folder) {
    // "/a/b/" is first cut to "/a/b" and then to "/a/". For "/" nothing remains, which
    // SearchRecorderLogs takes as having no folder above.
    const size_t last = folder.find_last_of("/\\");
    if (last != std::string::npos) folder.erase(last);
    const size_t before = folder.find_last_of("/\\");
    if (before != std::string::npos && before + 1 < folder.size()) folder.erase(before + 1);
    return folder;
}

}  // namespace

void CTarvikLogBase::ReadFile(const char* path) {
    if (path == nullptr) return;
    const int fd = core::OpenRegularFile(path);
    if (fd < 0) return;
    const char* name = RecordingFileName(path);
    // RecordingFileName gives null for a path without a separator; such a path is itself the file
    // name.
    ReadDescriptor(fd, name != nullptr ? name : path);
    close(fd);
}

void CTarvikLogBase::Report(const ZIDERO_EVENT_INFO& event) {
    // Without a callback events are dropped. The callback gets the address of the reader's local
    // event, so the pointer is good only during the call.
    if (m_callback) m_callback(&event, m_user);
}

void CTarvikFenwaLog::ReadDescriptor(int fd, const char*) { ReadRecords(fd, nullptr); }

int CTarvikFenwaLog::ReadDay(const char* path, int year, int month, int day) {
    const int fd = core::OpenRegularFile(path);
    if (fd < 0) return 0;
    SYSTEMTIME wanted{};
    // Cast to WORD just as LogTime casts the record's fields, so the comparison in ReadRecords is
    // like for like.
    wanted.wYear = static_cast<WORD>(year);
    wanted.wMonth = static_cast<WORD>(month);
    wanted.wDay = static_cast<WORD>(day);
    ReadRecords(fd, &wanted);
    return close(fd);
}

// A null `day` reports every record; otherwise records of other dates are skipped before their
// codes are looked up.
void CTarvikFenwaLog::ReadRecords(int fd, const SYSTEMTIME* day) {
    uint8_t head[kTarvikHeadBytes];
    if (!ReadRecord(fd, head, sizeof head)) return;
    const uint32_t count = U32At(head, sizeof head, kTarvikCountAt);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t record[kTarvikRecordBytes];
        // The count is only an upper limit: a head that claims 1000 records in a file holding 3
        // ends here on the fourth read.
        if (!ReadRecord(fd, record, sizeof record)) return;
        ZIDERO_EVENT_INFO event{};
        // The year byte is signed here, so 16 gives 2016 and 0xFF gives 1999; BinLogYear takes its
        // byte as unsigned.
        event.time = LogTime(record, 2000 + static_cast<int8_t>(record[0]));
        if (day != nullptr &&
            (event.time.wYear != day->wYear || event.time.wMonth != day->wMonth || event.time.wDay != day->wDay))
            continue;
        const uint32_t kind = U32At(record, sizeof record, kTarvikKindAt);
        const uint32_t value = U32At(record, sizeof record, kTarvikValueAt);
        // One alarm record can set several bits; each becomes its own event with the same time,
        // and only class and code are overwritten between reports.
        for (const EventCode& code : TarvikLogEvents(kind, value)) {
            event.eventClass = code.eventClass;
            event.code = code.code;
            Report(event);
        }
    }
}

void CTarvikSkeltLog::ReadDescriptor(int fd, const char* name) {
    uint8_t head[kBinHeadBytes];
    // The head's contents are not used, but reading it moves the descriptor to the first record.
    if (!ReadRecord(fd, head, sizeof head)) return;
    // Tested first, so a name containing both words is read as an alarm log. With neither word,
    // nothing after the head is read.
    if (NameHas(name, "Alarm_")) {
        uint8_t record[kAlarmRecordBytes];
        while (ReadRecord(fd, record, sizeof record)) {
            const auto code = AlarmLogCode(U32At(record, sizeof record, kAlarmCodeAt));
            // The whole record has already been consumed, so skipping an unknown code keeps the
            // loop aligned on the next one.
            if (!code) continue;
            ZIDERO_EVENT_INFO event{};
            event.time = LogTime(record + kAlarmTimeAt, BinLogYear(record[kAlarmTimeAt]));
            event.eventClass = kEventClassAlarm;
            event.code = *code;
            Report(event);
        }
    } else if (NameHas(name, "Operate_")) {
        uint8_t record[kOperationRecordBytes];
        while (ReadRecord(fd, record, sizeof record)) {
            const auto code = OperationLogCode(U32At(record, sizeof record, kOperationCodeAt));
            if (!code) continue;
            ZIDERO_EVENT_INFO event{};
            // Operation records hold the time before the code, at 4 to 9 and 12 to 15; in alarm
            // records the code at 4 comes before the time at 8.
            event.time = LogTime(record + kOperationTimeAt, BinLogYear(record[kOperationTimeAt]));
            event.eventClass = kEventClassOperation;
            event.code = *code;
            Report(event);
        }
    }
}

int CTarvikSkeltLog::ReadDay(const char* path, int, int, int) {
    const int fd = core::OpenRegularFile(path);
    if (fd < 0) return 0;
    constexpr size_t kDayRecordBytes = 36;
    uint8_t record[kDayRecordBytes];
    while (ReadRecord(fd, record, sizeof record)) {
    }
    return close(fd);
}

std::unique_ptr<CTarvikLogBase> CTarvikLogFactory::CreateLog(const char* name, ZIDERO_EVENT_CALLBACK callback,
                                                              void* user) {
    if (name == nullptr) return nullptr;
    if (strcmp(name, "tarvik.log") == 0) return std::make_unique<CTarvikFenwaLog>(callback, user);
    // ".bin" and "tarvik.log" are matched with case, the "Alarm_" and "Operate_" parts without.
    if (strstr(name, ".bin") != nullptr && (NameHas(name, "Alarm_") || NameHas(name, "Operate_")))
        return std::make_unique<CTarvikSkeltLog>(callback, user);
    return nullptr;
}

// `folder` must not be null, as it is copied straight into a string.
void SearchRecorderLogs(const char* folder, void* user, ZIDERO_EVENT_CALLBACK callback) {
    const std::string here = folder;
    for (const std::string& path : ListLogs(here + "tarvik.log")) {
        CTarvikFenwaLog(callback, user).ReadFile(path.c_str());
        // Returning inside the loop means that one listed "tarvik.log" is read and the binary logs
        // are never looked for, even if it yields no events.
        return;
    }
    std::vector<std::string> logs = ListLogs(here + "Alarm_*.bin");
    const auto append = [&logs](const std::vector<std::string>& more) {
        logs.insert(logs.end(), more.begin(), more.end());
    };
    append(ListLogs(here + "Operate_*.bin"));
    const std::string parent = ParentFolder(here);
    if (!parent.empty()) {
        append(ListLogs(parent + "Alarm_*.bin"));
        append(ListLogs(parent + "Operate_*.bin"));
    }
    // Events arrive file by file in the order the lists were joined; nothing is sorted by time
    // across files.
    for (const std::string& path : logs) CTarvikSkeltLog(callback, user).ReadFile(path.c_str());
}
