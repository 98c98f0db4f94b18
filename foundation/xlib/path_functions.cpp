/*
 * Splits and joins paths as text, and checks, creates, reads and writes files and folders. The
 * text part is a set of templates shared by the wide and narrow entry points. The disk part first
 * turns its argument into a local UTF-8 path, then calls stat, mkdir or a core helper. Relative
 * paths have two bases: functions that go through FromProgramFolder start at the program folder,
 * those that call LocalPath directly at the working folder. No state is kept between calls.
 */
#include "foundation/xlib/path_functions.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/xlib/string_functions.h"
#include "platform/core/atomic_file.h"
#include "platform/core/clock.h"
#include "platform/core/fd_io.h"
#include "platform/core/file_operations.h"
#include "platform/core/folders.h"
#include "platform/core/regular_file.h"

namespace {

// Plain folders get what mkdir gives by default, narrowed by the umask.
constexpr mode_t kFolderMode = 0777;
constexpr mode_t kOpenFolderMode = 0755;
constexpr mode_t kPrivateFolderMode = 0700;

template <typename Char>
bool IsSeparator(Char c) {
    return c == Char('/') || c == Char('\\');
}

template <typename String>
size_t LastSeparator(const String& path) {
    for (size_t i = path.size(); i-- > 0;)
        if (IsSeparator(path[i])) return i;
    return String::npos;
}

template <typename String>
String AddSeparator(String& path) {
    // An empty path stays empty, because a lone '/' would turn "no folder" into the root. The
    // caller's string itself is changed; the return value is a copy.
    if (!path.empty() && !IsSeparator(path.back())) path.push_back('/');
    return path;
}

template <typename String>
String FolderPart(const String& path) {
    const size_t separator = LastSeparator(path);
    return separator == String::npos ? path : path.substr(0, separator + 1);
}

template <typename String>
String ParentFolder(const String& path) {
    if (path.empty()) return path;
    String folder = path;
    const bool hadSeparator = IsSeparator(folder.back());
    // Dropping the trailing separator lets the search below find the one before the last name:
    // "a/b/" becomes "a/b", whose last separator is at 1, so the result is "a/".
    if (hadSeparator) folder.pop_back();
    if (folder.empty()) return path;  // the root
    const size_t separator = LastSeparator(folder);
    if (separator == String::npos) return hadSeparator ? String() : folder;
    return folder.substr(0, separator + 1);
}

template <typename String>
String FileNamePart(const String& path) {
    const size_t separator = LastSeparator(path);
    return separator == String::npos ? path : path.substr(separator + 1);
}

// The last '.' of the last component; npos when that component has none.
template <typename String>
size_t ExtensionDot(const String& path) {
    const size_t separator = LastSeparator(path);
    const size_t dot = path.rfind('.');
    // A dot before the last separator belongs to a folder name: in "v1.2/tool" the dot is at 2 and
    // the separator at 4, so the file has no extension. A leading dot does count, which makes all
    // of ".cfg" an extension.
    if (dot == String::npos || (separator != String::npos && dot < separator)) return String::npos;
    return dot;
}

template <typename String>
String ChangeExtension(const String& path, const String& extension) {
    const size_t dot = ExtensionDot(path);
    // Without a dot the extension is simply appended, "a/tool" and ".txt" giving "a/tool.txt"; an
    // empty extension strips the last one only, "x.tar.gz" giving "x.tar".
    return (dot == String::npos ? path : path.substr(0, dot)) + extension;
}

bool HasDriveLetter(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// A relative path (no leading separator, no drive letter) taken from the
// program folder.
std::string FromProgramFolder(const std::string& path) {
    if (path.empty() || IsSeparator(path.front()) || HasDriveLetter(path)) return LocalPath(path);
    // ProgramFolder() is joined without a separator in between, so it has to end in one.
    return LocalPath(core::ProgramFolder() + path);
}

// Fills `st` when `path` names a regular file, a link to one included.
bool StatFile(const std::string& path, struct stat& st) {
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool StoreUtc(xDateTime* out, const struct timespec& time, bool dropMilliseconds) {
    // A null target counts as success, so GetFileTimes can chain three calls with && and skip the
    // times nobody asked for.
    if (!out) return true;
    const FILETIME fileTime =
        core::FileTimeFromUnix(time.tv_sec, static_cast<uint32_t>(time.tv_nsec));
    SYSTEMTIME utc{};
    if (!FileTimeToSystemTime(&fileTime, &utc)) return false;
    if (dropMilliseconds) utc.wMilliseconds = 0;
    out->SetSystemTime(utc);
    return true;
}

bool ReadAll(const std::string& path, std::string& bytes) {
    const int fd = core::OpenRegularFile(path.c_str());
    if (fd < 0) return false;
    const bool ok = core::ReadSmallFileToEnd(fd, path, bytes);
    close(fd);
    return ok;
}

}  // namespace

std::wstring AddBackslashW(std::wstring& path) { return AddSeparator(path); }
std::string AddBackslashA(std::string& path) { return AddSeparator(path); }

std::wstring GetFolderPartW(const std::wstring& path) { return FolderPart(path); }
std::string GetFolderPartA(const std::string& path) { return FolderPart(path); }

std::wstring GetParentFolderW(const std::wstring& path) { return ParentFolder(path); }
std::string GetParentFolderA(const std::string& path) { return ParentFolder(path); }

std::wstring GetFileNamePartW(const std::wstring& path) { return FileNamePart(path); }
std::string GetFileNamePartA(const std::string& path) { return FileNamePart(path); }

std::wstring GetExtensionW(const std::wstring& path) {
    const size_t dot = ExtensionDot(path);
    return dot == std::wstring::npos ? std::wstring() : path.substr(dot);
}

std::string GetExtensionA(const std::string& path) {
    const size_t dot = ExtensionDot(path);
    return dot == std::string::npos || dot + 1 == path.size() ? std::string() : path.substr(dot);
}

std::wstring ChangeExtensionW(const std::wstring& path, const std::wstring& extension) {
    return ChangeExtension(path, extension);
}

std::string ChangeExtensionA(const std::string& path, const std::string& extension) {
    return ChangeExtension(path, extension);
}

bool FileExists(const std::string& path) {
    // Only a bare name goes to the program folder; "sub/a.txt" holds a separator and is taken from
    // the working folder. An empty path becomes the program folder itself, which is no regular
    // file, so the answer is false.
    const bool bareName = LastSeparator(path) == std::string::npos;
    struct stat st {};
    return StatFile(LocalPath(bareName ? core::ProgramFolder() + path : path), st);
}

bool FileExists(const std::wstring& path) { return FileExists(ToUtf8(path)); }

bool FolderExists(const std::wstring& path) {
    return !path.empty() && IsFolder(FromProgramFolder(ToUtf8(path)));
}

bool CreateFolder(const std::wstring& path) {
    const std::string local = LocalPath(path);
    // mkdir makes one level, so a missing parent is a failure too. A relative path starts at the
    // working folder, unlike in CreateFolderPath.
    return !local.empty() && mkdir(local.c_str(), kFolderMode) == 0;
}

bool CreateFolderPath(const std::wstring& path) {
    if (path.empty()) return false;
    const std::string local = FromProgramFolder(ToUtf8(path));
    return !local.empty() && core::MakeFolders(local, kFolderMode);
}

int MakeOpenFolderSecurity(OpenFolderSecurity* security) {
    if (!security) return 0;
    security->mode = kOpenFolderMode;
    return 1;
}

int CreateOpenFolderPath(const std::wstring& path) {
    const std::string local = LocalPath(path);
    if (local.empty()) return 0;
    struct stat st {};
    if (stat(local.c_str(), &st) == 0) return 1;
    OpenFolderSecurity security;
    if (!MakeOpenFolderSecurity(&security)) return 0;
    return core::MakeFolders(local, security.mode) ? 1 : 0;
}

std::wstring GetAllUsersFolder(const std::wstring& sub) {
    std::wstring folder = FromUtf8(core::DataDir()) + sub;
    core::MakeFolders(ToUtf8(folder), kPrivateFolderMode);
    return AddBackslashW(folder);
}

std::string GetTempFolderA(const std::string& sub) {
    const char* variable = getenv("TMPDIR");
    // TMPDIR counts only when it is absolute; an unset, empty or relative value falls back to
    // /tmp/. With "/var/tmp" and the sub "a" the result is "/var/tmp/a/".
    std::string folder = variable && variable[0] == '/' ? variable : "/tmp/";
    AddBackslashA(folder);
    if (!sub.empty()) folder += sub + "/";
    return folder;
}

std::wstring GetTempFolderW(const std::wstring& sub) {
    return FromUtf8(GetTempFolderA(ToUtf8(sub)));
}

DWORD FileSize32(const std::wstring& path) {
    const int64_t size = FileSize64(path);
    // The -1 of an unreadable file has to be caught before the cast, which would turn it into
    // 4294967295. A file of 5368709120 bytes gives 1073741824, its size modulo 2^32.
    return size < 0 ? 0 : static_cast<DWORD>(size);
}

int64_t FileSize64(const std::wstring& path) {
    const std::string local = LocalPath(path);
    return local.empty() ? -1 : core::FileSize64(local);
}

int GetFileTimes(const std::wstring& path, xDateTime* created, xDateTime* modified,
                 xDateTime* accessed, bool dropMilliseconds) {
    const std::string local = LocalPath(path);
    struct stat st {};
    if (!StatFile(local, st)) return 0;
    struct timespec born {};
    // The birth time is fetched only when asked for, since failing to get it fails the whole call,
    // before any output is written.
    if (created && !core::GetBirthTime(local, born)) return 0;
    return StoreUtc(created, born, dropMilliseconds) &&
           StoreUtc(modified, st.st_mtim, dropMilliseconds) &&
           StoreUtc(accessed, st.st_atim, dropMilliseconds);
}

int GetFileModifiedTime(const std::wstring& path, xDateTime* modified) {
    struct stat st {};
    if (!StatFile(LocalPath(path), st)) return 0;
    if (!modified) return 1;
    SYSTEMTIME local{};
    // UnixToLocal is given milliseconds, where StoreUtc passes nanoseconds: 987654321 ns become
    // 987.
    if (!core::UnixToLocal(st.st_mtim.tv_sec, static_cast<uint32_t>(st.st_mtim.tv_nsec / 1000000),
                           local))
        return 0;
    modified->SetSystemTime(local);
    return 1;
}

std::string ReadTextFileA(const std::string& path) {
    const std::string local = FromProgramFolder(path);
    std::string bytes;
    // The program folder is added before this call because FileExists adds it to bare names only;
    // "sub/a.txt" passed as it came would be looked up in the working folder.
    if (!FileExists(local) || !ReadAll(local, bytes)) return {};
    const size_t zero = bytes.find('\0');
    if (zero != std::string::npos) bytes.resize(zero);
    return bytes;
}

std::wstring ReadTextFileW(const std::wstring& path) {
    const std::string bytes = ReadTextFileA(ToUtf8(path));
    return bytes.empty() ? std::wstring() : ToWide(bytes);
}

bool WriteTextFileA(const std::string& path, const std::string& text) {
    // A relative path is written below the working folder, while ReadTextFileA looks below the
    // program folder, so a full path is needed to be sure of reading back the same file.
    const std::string local = LocalPath(path);
    return !local.empty() && core::ReplaceFileAtomically(local, text);
}

bool WriteTextFileW(const std::wstring& path, const std::wstring& text) {
    return !path.empty() && WriteTextFileA(ToUtf8(path), ToAnsi(text));
}

std::string LocalPath(const std::string& path) { return core::NormalizePath(path); }
std::string LocalPath(const std::wstring& path) { return core::NormalizePath(ToUtf8(path)); }
