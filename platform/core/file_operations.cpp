/*
 * Wraps file system calls on single paths and builds a copy in stages: the source's bytes,
 * permission bits and time go into a temporary file beside the target, and one rename then puts
 * that file in place. Copies that must not replace and plain moves share one rename helper.
 * Failures come back as false or -1 with errno left to explain them, so clean-up after a failed
 * step runs under a guard that restores it.
 */
#include "platform/core/file_operations.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/atomic_file.h"
#include "platform/core/fd_io.h"
#include "platform/core/regular_file.h"

namespace core {
namespace {

// Keeps errno across the clean-up calls of a failed operation.
class SavedErrno {
public:
    SavedErrno() : saved_(errno) {}
    ~SavedErrno() { errno = saved_; }

private:
    int saved_;
};

// renameat2 reports a file system without RENAME_NOREPLACE this way.
bool NoReplaceUnsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP;
}

// A hard link fails with EEXIST when the target exists, so link plus unlink
// never replaces either; only folders cannot move this way.
bool RenameNoReplace(const std::string& source, const std::string& target) {
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only these errors lead on to the hard link; an existing target or a missing source has
    // already given its final errno here.
    if (!NoReplaceUnsupported(errno)) return false;
    if (link(source.c_str(), target.c_str()) != 0) return false;
    unlink(source.c_str());
    return true;
}

bool CopyContent(int from, int to) {
    char buffer[64 * 1024];
    for (;;) {
        // A short block marks the end of the source: 150000 bytes arrive as 65536, 65536 and
        // 18928, and the last one ends the loop.
        const ReadCount got = ReadExactly(from, buffer, sizeof buffer);
        if (got.failed || !WriteAll(to, std::string_view(buffer, got.bytes))) return false;
        if (got.bytes < sizeof buffer) return true;
    }
}

// The copy takes a hidden name beside the target, so a half-written file
// never appears under the real name.
bool CopyToTemporary(int from, const struct stat& source, const std::string& target,
                     std::string& temporary) {
    const int to = CreateTemporaryBeside(target, temporary);
    if (to < 0) return false;
    const struct timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
    // The time is set last because writing the content would move it. A read-only mode set first
    // does no harm, as the descriptor is already open for writing.
    bool copied =
        fchmod(to, source.st_mode & 0777) == 0 && CopyContent(from, to) && futimens(to, times) == 0;
    // close stands first so that it also runs after a failed copy; its own result counts because
    // it can report a late write error.
    copied = close(to) == 0 && copied;
    if (!copied) {
        SavedErrno saved;
        unlink(temporary.c_str());
    }
    return copied;
}

}  // namespace

bool GetBirthTime(const std::string& path, struct timespec& out) {
    struct statx st {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &st) != 0) return false;
    // The mask tells which of the requested fields the file system really filled in.
    const struct statx_timestamp& time = (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_mtime;
    out.tv_sec = time.tv_sec;
    out.tv_nsec = time.tv_nsec;
    return true;
}

bool CopyFileKeepTime(const std::string& source, const std::string& target, bool failIfExists) {
    const int from = OpenRegularFile(source.c_str());
    if (from < 0) return false;
    struct stat st {};
    std::string temporary;
    const bool copied = fstat(from, &st) == 0 && CopyToTemporary(from, st, target, temporary);
    {
        SavedErrno saved;
        close(from);
    }
    if (!copied) return false;
    const bool placed = failIfExists ? RenameNoReplace(temporary, target)
                                     : rename(temporary.c_str(), target.c_str()) == 0;
    if (!placed) {
        SavedErrno saved;
        unlink(temporary.c_str());
    }
    return placed;
}

bool MoveFileNoReplace(const std::string& source, const std::string& target) {
    return RenameNoReplace(source, target);
}

bool DeleteFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool RemoveDirectory(const std::string& path) { return rmdir(path.c_str()) == 0; }

int64_t FileSize64(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return -1;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return -1;
    }
    return st.st_size;
}

}  // namespace core
