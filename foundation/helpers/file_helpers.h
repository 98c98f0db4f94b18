// Folder, path and file helpers of the helper library, on UTF-8 paths with
// '/' separators. Paths returned through char* parameters need buffers of
// MAX_PATH bytes; a result that does not fit is refused, never cut.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/win_types.h"

// The program folder with a trailing '/'; in a module, the host program's.
const char* GetExeDirA();
// The parent of the program folder with a trailing '/'.
const char* GetExeParentDirA();
// The per-user data folder ($XDG_DATA_HOME, else ~/.local/share) without a
// trailing '/'; not created.
BOOL GetAppDataPathA(char* out);
// The program folder plus the base name of `module` with its extension
// replaced by ".ini" (appended when it has none). "" when it does not fit.
void GetModuleIniPathA(const char* module, char* out);
// Keeps `path` when a probe file can be created in it (the result is then
// whether the probe could be removed); otherwise sets `path` to the folder
// `name` on the mount folder of `drive` and creates it. 0 for an unmapped
// drive or a path that does not fit.
int GetWritableFolderA(char drive, const char* name, char* path);
// Creates the folder and its parents. True only when it existed already;
// false (creating nothing) for a path without '/'.
bool MakeDirsA(const char* path);
// Deletes everything below `path` and then the folder. Links are removed as
// links, never followed. False only when the folder cannot be listed.
bool DeleteFolderTreeA(const char* path);
// Copies the files and subfolders of `source` into `destination` (created
// when missing), overwriting; links are copied as links. False only when
// `source` cannot be listed.
bool CopyFolderTreeA(const char* destination, const char* source);

bool FileExistsA(const char* path);
// Whether `path` can be opened for writing; created when missing, an existing
// file keeps its content.
bool CanCreateFileA(const char* path);
// Creates the file anew with `length` zero bytes.
bool TruncateFileA(const char* path, int64_t length);
// Whether a path or wildcard pattern ("dir/*.log") matches anything.
bool FileFoundA(const char* pattern);

struct ListedFile {
    std::string path;  // folder plus name
    uint64_t size = 0;
    WORD dosDate = 0;  // last write, local time, DOS format
    WORD dosTime = 0;
};

// The files of `folder` (folders left out), oldest first by DOS date and
// time; files in the same two-second step keep the listing order. `total`
// is the sum of their sizes.
void ListFilesByTime(const char* folder, std::vector<ListedFile>& list, uint64_t& total);

// Deletes the oldest files of `folder` until the total size is below
// `megabytes` MiB. Files in use (another process or logger holds a lock)
// are skipped and still count.
void TrimFolderToSize(const char* folder, int megabytes);
