// Paths, files and folders for the utility library. The separator is '/';
// names read from recordings carry '\', so every function that splits a path
// splits at either, and a leading drive letter ("D:") names its mount folder.
// Wide paths are UTF-8 on the file system. The "Slash" twins are the same
// functions as the "Backslash" ones.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "foundation/xlib/x_date_time.h"
#include "platform/core/win_types.h"

// Appends '/' to a non-empty text that does not end in a separator; returns
// the (possibly changed) text.
std::wstring AddBackslashW(std::wstring& path);
std::string AddBackslashA(std::string& path);
inline std::wstring AddSlashW(std::wstring& path) { return AddBackslashW(path); }
inline std::string AddSlashA(std::string& path) { return AddBackslashA(path); }

// A path as given, made local: separators become '/', a drive letter goes
// through the drive map ("" when unmapped), a relative path stays relative to
// the working folder.
std::string LocalPath(const std::string& path);
std::string LocalPath(const std::wstring& path);

// Up to and including the last separator; the whole text when it holds none.
std::wstring GetFolderPartW(const std::wstring& path);
std::string GetFolderPartA(const std::string& path);
inline std::wstring GetFolderPartSlashW(const std::wstring& path) { return GetFolderPartW(path); }
inline std::string GetFolderPartSlashA(const std::string& path) { return GetFolderPartA(path); }

// The folder above, with its trailing separator, whether or not `path` ends
// in one. "/" gives "/", a bare name with a trailing separator ("a/") gives ""
// and a bare name without one is returned whole.
std::wstring GetParentFolderW(const std::wstring& path);
std::string GetParentFolderA(const std::string& path);
inline std::wstring GetParentFolderSlashW(const std::wstring& path) {
    return GetParentFolderW(path);
}

// After the last separator; the whole text when it holds none.
std::wstring GetFileNamePartW(const std::wstring& path);
std::string GetFileNamePartA(const std::string& path);
inline std::wstring GetFileNamePartSlashW(const std::wstring& path) {
    return GetFileNamePartW(path);
}
inline std::string GetFileNamePartSlashA(const std::string& path) { return GetFileNamePartA(path); }

// From the last '.' of the last path component on; "" without one. A name
// ending in '.' gives "." from the wide form and "" from the narrow one.
std::wstring GetExtensionW(const std::wstring& path);
std::string GetExtensionA(const std::string& path);
// Cuts the last component before its last '.' and appends `extension` as
// given (the caller includes the dot).
std::wstring ChangeExtensionW(const std::wstring& path, const std::wstring& extension);
std::string ChangeExtensionA(const std::string& path, const std::string& extension);

// True when the path names an existing file (not a folder). A path without a
// separator is looked up in the program folder. '*' and '?' are ordinary
// characters here; patterns are FileFoundA's business.
bool FileExists(const std::wstring& path);
bool FileExists(const std::string& path);
// True when the path names an existing folder; a relative path is looked up
// in the program folder. A bare drive ("D:") exists when it is mapped.
bool FolderExists(const std::wstring& path);

// Creates one folder; false when it exists already or cannot be made.
bool CreateFolder(const std::wstring& path);
// Creates the folder and every missing parent, a relative path below the
// program folder; true when the folder exists afterwards.
bool CreateFolderPath(const std::wstring& path);

// The access a folder made "open for every user" gets: owner-writable and
// readable by everyone (0755), never world-writable.
struct OpenFolderSecurity {
    mode_t mode = 0;
};
// Fills `security`; 1, or 0 for null.
int MakeOpenFolderSecurity(OpenFolderSecurity* security);
// Creates the folder and its missing parents with that access; 1 when the
// path exists afterwards, else 0 (also for an empty path).
int CreateOpenFolderPath(const std::wstring& path);
// $XDG_DATA_HOME/<sub>/, created 0700 when missing.
std::wstring GetAllUsersFolder(const std::wstring& sub);

// $TMPDIR (else "/tmp/") with a trailing '/', then `sub` and '/' when `sub`
// is not empty. Nothing is created.
std::wstring GetTempFolderW(const std::wstring& sub);
std::string GetTempFolderA(const std::string& sub);

// The low 32 bits of the size, 0 when the file cannot be read.
DWORD FileSize32(const std::wstring& path);
// The size, -1 when the file cannot be read.
int64_t FileSize64(const std::wstring& path);

// The creation, last-write and last-access times as UTC values; a null
// pointer skips that time, `dropMilliseconds` zeroes the milliseconds.
// 1, or 0 when the file's times cannot be read (a folder gives 0).
int GetFileTimes(const std::wstring& path, xDateTime* created, xDateTime* modified,
                 xDateTime* accessed, bool dropMilliseconds);
// The last-write time as local time; 1 or 0 as above.
int GetFileModifiedTime(const std::wstring& path, xDateTime* modified);

// The whole file cut at its first zero byte; "" when it is missing, empty or
// unreadable. A relative path is read from the program folder.
std::string ReadTextFileA(const std::string& path);
// ReadTextFileA's bytes in the ANSI code page as wide text.
std::wstring ReadTextFileW(const std::wstring& path);
// Replaces the file's content with `text` through a temporary file in the
// same folder; a failed write keeps the old file.
bool WriteTextFileA(const std::string& path, const std::string& text);
// The text goes through ToAnsi (so "" is written as " "); an empty path
// gives false.
bool WriteTextFileW(const std::wstring& path, const std::wstring& text);
