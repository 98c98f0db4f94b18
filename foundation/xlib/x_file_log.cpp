/*
 * Writes time-stamped lines to a log file per logger and start time, and copies them to the
 * standard output. Init chooses the folder, reads the level, removes old files and opens the new
 * one; until it succeeds, the writing methods return without output. The formatting methods build
 * their text under the lock and hand it to WriteLine, which moves on to a new file once the size
 * limit is passed. The lock is recursive, so methods holding it can call others that take it.
 * xFuncTracker uses the shared instance to log entering and leaving a function.
 */
#include "foundation/xlib/x_file_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cwchar>

#include "foundation/xlib/folder_operations.h"
#include "foundation/xlib/path_functions.h"
#include "foundation/xlib/string_functions.h"
#include "foundation/xlib/x_date_time.h"
#include "foundation/xlib/x_ini_file.h"
#include "platform/core/folders.h"
#include "platform/core/process.h"
#include "platform/core/thread.h"

namespace {

// In bytes, compared with the file position after a line is written.
constexpr int64_t kSizeLimit = 10240000;
// Counts wide characters in FormatWideCut and bytes in FormatNarrowCut; the prefix and line end
// come on top.
constexpr size_t kMaxTextLength = 10240;
constexpr int32_t kKeepDays = 3;

// vswprintf answers -1 to a short buffer as to an encoding error, so the
// text goes into a stream that grows as needed and is cut afterwards.
std::wstring FormatWideCut(const wchar_t* format, va_list arguments) {
    if (format == nullptr) return {};
    wchar_t* buffer = nullptr;
    size_t length = 0;
    FILE* stream = open_wmemstream(&buffer, &length);
    if (stream == nullptr) return {};
    const int written = vfwprintf(stream, format, arguments);
    // Closing flushes the stream and makes buffer and length final, so both are read after it. The
    // buffer belongs to the caller and is freed below even when formatting failed.
    fclose(stream);
    std::wstring text;
    if (written >= 0) text.assign(buffer, std::min(length, kMaxTextLength));
    free(buffer);
    return text;
}

__attribute__((format(printf, 1, 0))) std::string FormatNarrowCut(const char* format,
                                                                  va_list arguments) {
    if (format == nullptr) return {};
    // One byte more than the limit, for the terminator.
    char buffer[kMaxTextLength + 1];
    const int written = vsnprintf(buffer, sizeof buffer, format, arguments);
    if (written < 0) return {};
    // vsnprintf returns the length the whole text would have had: for 20,000 characters the buffer
    // holds 10,240, and the minimum keeps the copy inside it.
    return std::string(buffer, std::min(static_cast<size_t>(written), kMaxTextLength));
}

std::string Now() { return xFormatDateTimeA("yyyy-mm-dd hh:mi:ss ms", NowLocal()); }

std::string ShortPrefix() {
    return FormatAString("[%s][%05u] ", Now().c_str(), core::CurrentThreadId());
}

std::string FileNamePart(const char* path) { return GetFileNamePartA(path != nullptr ? path : ""); }

bool EndsWithCrLf(const std::string& text) {
    // The size is tested first because size() - 2 would wrap around for a shorter text.
    return text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
}

FILE* OpenFile(const std::wstring& path, const char* mode) {
    return fopen(ToUtf8(path).c_str(), mode);
}

}  // namespace

xFileLog::xFileLog() : sizeLimit_(kSizeLimit) {}

xFileLog::xFileLog(const std::wstring& folder, const std::wstring& name) : xFileLog() {
    Init(folder, name);
}

xFileLog::~xFileLog() {
    // Written before CloseFile, while there is still a file to take it; PrintW takes the lock by
    // itself.
    PrintW(L"---------------Application [%ls] Ends----------------", name_.c_str());
    xAutoLock guard(&lock_);
    CloseFile();
}

void xFileLog::Init(const std::wstring& folder, const std::wstring& name) {
    {
        xAutoLock guard(&lock_);
        // Init may run again on the same logger; the earlier file is closed before the settings
        // change.
        CloseFile();
        programName_ = core::ProcessExeName(getpid());
        level_ = xIniFile(FromUtf8(core::SeedConfigFile("LOG.INI"))).GetInt(L"LOG", L"LEVEL", 1);
        // MakeFileName appends the subfolder directly, so a folder passed in has to end with a
        // separator, as the default does.
        folder_ = folder.empty() ? FromUtf8(core::StateDir() + "Log/") : folder;
        name_ = name;
        if (!FolderExists(folder_)) CreateFolderPath(folder_);
        // Every file of this logger is "<name>_<time>.txt", in any program's
        // subfolder. Folders stay: this logger is about to write into one.
        DeleteOldFiles(folder_, kKeepDays, L".txt", ChangeExtensionW(name_, L"") + L"_", true,
                       false);

        const std::wstring path = MakeFileName();
        // Appending keeps the lines of a file that already has this name, as when Init runs twice
        // within a second. The "e" closes the descriptor on exec, so started programs do not
        // inherit it.
        file_ = OpenFile(path, "a+e");
        if (file_ == nullptr) return;
        struct stat info {};
        // An existing file already over the limit is reopened with "w+", which empties it.
        if (fstat(fileno(file_), &info) == 0 && info.st_size > sizeLimit_) {
            fclose(file_);
            file_ = OpenFile(path, "w+e");
            if (file_ == nullptr) return;
        }
        // Set once the file is open, so after a failed open GetFilePath returns an empty path.
        filePath_ = path;
    }
    PrintW(L"---------------Application [%ls] Begins [Level=%d]----------------", name_.c_str(),
           level_);
}

// The path is the folder, a subfolder named after the program without its extension, then the name
// and local time. A logger "net" gets a file like "net_2012-06-05_07_08_09.txt"; names repeat
// within one second, which RollOver has to handle.
std::wstring xFileLog::MakeFileName() {
    xAutoLock guard(&lock_);
    const std::wstring subfolder = folder_ + ChangeExtensionW(FromUtf8(programName_), L"") + L"/";
    if (!FolderExists(subfolder)) CreateFolderPath(subfolder);
    return subfolder + ChangeExtensionW(name_, L"") + L"_" +
           FormatDateTime(L"yyyy-mm-dd_hh_mi_ss", NowLocal()) + L".txt";
}

void xFileLog::DeleteOldLogs(const std::wstring& folder, const std::wstring& namePart,
                             int32_t days) {
    DeleteOldFiles(folder, days, L".txt", namePart, true, true);
}

void xFileLog::SetContext(const char* function, const char* sourcePath, int line) {
    xAutoLock guard(&lock_);
    function_ = function != nullptr ? function : "";
    sourceFile_ = FileNamePart(sourcePath);
    line_ = line;
}

void xFileLog::WriteW(int level, const char* sourcePath, int line, const wchar_t* format, ...) {
    xAutoLock guard(&lock_);
    // The level is compared under the lock because Init can change it. With level 1, messages of
    // level 0 are dropped and those of 1 and above kept.
    if (level < level_ || file_ == nullptr) return;
    sourceFile_ = FileNamePart(sourcePath);
    va_list arguments;
    va_start(arguments, format);
    const std::string text = ToAnsi(FormatWideCut(format, arguments));
    va_end(arguments);
    const std::string prefix = FormatAString("[%s][%05u][%s,%d] ", Now().c_str(),
                                             core::CurrentThreadId(), sourceFile_.c_str(), line);
    // A text that brings its own "\r\n" gets no second one; a text ending in a bare "\n" still
    // gets the full line end.
    WriteLine(prefix, text, !EndsWithCrLf(text));
}

void xFileLog::WriteA(int level, const char* sourcePath, const char* format, ...) {
    xAutoLock guard(&lock_);
    if (level < level_ || file_ == nullptr) return;
    sourceFile_ = FileNamePart(sourcePath);
    va_list arguments;
    va_start(arguments, format);
    const std::string text = FormatNarrowCut(format, arguments);
    va_end(arguments);
    WriteLine(ShortPrefix(), text, true);
}

// Has no level test, so the begin and end lines and the function traces appear whatever level is
// configured.
void xFileLog::PrintA(const char* format, ...) {
    xAutoLock guard(&lock_);
    if (file_ == nullptr) return;
    va_list arguments;
    va_start(arguments, format);
    const std::string text = FormatNarrowCut(format, arguments);
    va_end(arguments);
    WriteLine(ShortPrefix(), text, true);
}

void xFileLog::PrintW(const wchar_t* format, ...) {
    xAutoLock guard(&lock_);
    if (file_ == nullptr) return;
    va_list arguments;
    va_start(arguments, format);
    const std::string text = ToAnsi(FormatWideCut(format, arguments));
    va_end(arguments);
    WriteLine(ShortPrefix(), text, true);
}

// Passed as an argument rather than as the format, so a '%' in the text is printed as it stands.
void xFileLog::PrintText(const std::wstring& text) { PrintW(L"%ls", text.c_str()); }

// Adds no prefix or line end and skips the standard output. The bytes still count toward the limit
// at the next WriteLine.
void xFileLog::WriteRaw(const void* data, size_t length) {
    xAutoLock guard(&lock_);
    if (file_ == nullptr) return;
    fwrite(data, 1, length, file_);
    fflush(file_);
}

void xFileLog::WriteHex(const void* data, size_t length) {
    xAutoLock guard(&lock_);
    if (file_ == nullptr) return;
    // Unsigned bytes keep values above 7F from being sign-extended: the bytes 1 and 171 give "01
    // AB ".
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string text;
    for (size_t i = 0; i < length; ++i) text += FormatAString("%02X ", bytes[i]);
    text += '\n';
    WriteEchoed(text);
}

void xFileLog::WriteNewLine() {
    xAutoLock guard(&lock_);
    if (file_ == nullptr) return;
    WriteEchoed("\n");
}

std::wstring xFileLog::GetFilePath() {
    xAutoLock guard(&lock_);
    return filePath_;
}

void xFileLog::SetSizeLimitForTesting(int64_t bytes) {
    xAutoLock guard(&lock_);
    // Zero or a negative number restores the default limit.
    sizeLimit_ = bytes > 0 ? bytes : kSizeLimit;
}

// The caller holds the lock and has checked file_. The size is tested after writing, so a line is
// not split between files and a file can exceed the limit by its last line.
void xFileLog::WriteLine(const std::string& prefix, const std::string& text, bool endLine) {
    WriteEchoed(prefix + text + (endLine ? "\r\n" : ""));
    if (ftell(file_) > sizeLimit_) RollOver();
}

// The standard output gets the line unchanged: a '%' in it stays a '%'.
void xFileLog::WriteEchoed(const std::string& bytes) {
    fwrite(bytes.data(), 1, bytes.size(), file_);
    fwrite(bytes.data(), 1, bytes.size(), stdout);
    // Flushed after each write, so lines already logged survive a crash of the process.
    fflush(file_);
}

// Called with the lock held. If the new file cannot be opened, file_ stays null and later writes
// return early until Init opens one.
void xFileLog::RollOver() {
    CloseFile();
    const std::wstring named = MakeFileName();
    // A second roll-over within the same second finds its name taken; opening
    // that file with "w+" would empty the lines just written.
    std::wstring path = named;
    // The suffix goes before the extension and starts at 2: "net_2012-06-05_07_08_09.txt" is
    // followed by "net_2012-06-05_07_08_09_2.txt".
    for (int suffix = 2; FileExists(path); ++suffix)
        path = ChangeExtensionW(named, L"_" + std::to_wstring(suffix) + L".txt");
    file_ = OpenFile(path, "w+e");
    if (file_ != nullptr) filePath_ = path;
}

// Can be called with no file open; clearing the pointer keeps the writers from using a closed
// stream.
void xFileLog::CloseFile() {
    if (file_ != nullptr) fclose(file_);
    file_ = nullptr;
    filePath_.clear();
}

// The decision is made once here, so Enter, results and Leave are logged together or not at all.
// The name is copied, so the caller's string need not outlive the tracker.
xFuncTracker::xFuncTracker(const char* sourcePath, int line, const char* function, int threshold,
                           int level)
    : active_(level >= threshold) {
    if (!active_) return;
    function_ = function != nullptr ? function : "";
    xFileLog& log = xFileLog::GetInstance();
    log.SetContext(function_.c_str(), sourcePath, line);
    log.PrintA("%s Enter", function_.c_str());
}

// Runs on each way out of the scope, including an early return or an exception.
xFuncTracker::~xFuncTracker() {
    if (active_) xFileLog::GetInstance().PrintA("%s Leave", function_.c_str());
}

void xFuncTracker::LogResult(int value) {
    if (active_) xFileLog::GetInstance().PrintA("%s => %d", function_.c_str(), value);
}

// Discards its arguments, though the caller still evaluates them.
void SlowLog(const char* /*format*/, ...) {}
