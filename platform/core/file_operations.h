// Single-file operations with the Windows outcomes the utility library needs:
// copies that keep the modification time and appear under their name only
// when complete, moves that never replace, and the creation time. Each
// returns false with errno set on failure.
#pragma once

#include <time.h>

#include <cstdint>
#include <string>

namespace core {

// The creation time from statx (STATX_BTIME); the modification time when the
// file system records none. Links are followed.
bool GetBirthTime(const std::string& path, struct timespec& out);

// Copies the regular file `source` to `target` through a temporary file in
// the target's folder, which takes the source's permission bits and
// modification time before it is renamed into place. With `failIfExists`
// an existing target is never replaced (EEXIST); otherwise it is.
bool CopyFileKeepTime(const std::string& source, const std::string& target, bool failIfExists);

// Renames without ever replacing an existing target (EEXIST). Across file
// systems (EXDEV) nothing is copied and the source stays.
bool MoveFileNoReplace(const std::string& source, const std::string& target);

// unlink and rmdir: a file is never removed as a folder, nor the reverse.
bool DeleteFile(const std::string& path);
bool RemoveDirectory(const std::string& path);

// The size of the file `path` names; -1 when it is missing or a folder.
int64_t FileSize64(const std::string& path);

}  // namespace core
