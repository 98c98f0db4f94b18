/*
 * Carries out Windows-style folder and file calls with POSIX calls and the core listing, folder
 * and copy functions. Path results are built as std::string and reach a caller's buffer through
 * CopyToPathBuffer, so the length check sits in one place. Trimming builds on ListFilesByTime,
 * whose oldest-first order decides which files go first. No state is kept here between calls, and
 * a null path ends in a failure result or an early return.
 */
#include "foundation/helpers/file_helpers.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/core/clock.h"
#include "platform/core/file_operations.h"
#include "platform/core/folder_listing.h"
#include "platform/core/folder_tree.h"
#include "platform/core/folders.h"

namespace {

constexpr std::string_view kEveryName = "*.*";
constexpr mode_t kFolderMode = 0777;  // narrowed by the umask, as a plain mkdir

std::string Join(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // An empty folder gets no '/', since "/name" would point at the root instead of the current
    // folder.
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

// The size check keeps "/" itself, which would otherwise become an empty path.
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Copies `text` with its terminator into a caller's MAX_PATH buffer; a text
// that does not fit is refused.
bool CopyToPathBuffer(const std::string& text, char* out) {
    // The longest accepted text has MAX_PATH - 1 bytes, leaving one for the terminator; a refused
    // text leaves `out` untouched.
    if (text.size() >= static_cast<size_t>(MAX_PATH)) return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

bool CopyLink(const std::string& source, const std::string& destination) {
    char target[4096];
    // readlink does not terminate its result, so one byte is held back for the line below.
    const ssize_t length = readlink(source.c_str(), target, sizeof target - 1);
    if (length < 0) return false;
    target[length] = '\0';
    struct stat st {};
    // symlink fails on an existing name, so an old file or link is removed first. lstat looks at a
    // link itself, not its target; a real folder stays, and the copy then fails.
    if (lstat(destination.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) unlink(destination.c_str());
    return symlink(target, destination.c_str()) == 0;
}

void StampDosTime(const struct timespec& mtime, WORD& dosDate, WORD& dosTime) {
    // Zeroed first, so a time that fails to convert sorts as the oldest.
    dosDate = 0;
    dosTime = 0;
    SYSTEMTIME local {};
    FILETIME asFileTime {};
    if (core::UnixToLocal(mtime.tv_sec, static_cast<uint32_t>(mtime.tv_nsec / 1000000), local) &&
        SystemTimeToFileTime(&local, &asFileTime))
        FileTimeToDosDateTime(&asFileTime, &dosDate, &dosTime);
}

}  // namespace

const char* GetExeDirA() { return core::ProgramFolder().c_str(); }

const char* GetExeParentDirA() { return core::ProgramParentFolder().c_str(); }

BOOL GetAppDataPathA(char* out) {
    if (!out) return FALSE;
    return CopyToPathBuffer(WithoutTrailingSlash(core::DataDir()), out) ? TRUE : FALSE;
}

void GetModuleIniPathA(const char* module, char* out) {
    if (!out) return;
    out[0] = '\0';
    if (!module) return;
    std::string_view name = module;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    const size_t dot = name.rfind('.');
    // Only the last extension goes: "/opt/feed.v2.so" gives "feed.v2.ini".
    if (dot != std::string_view::npos) name.remove_suffix(name.size() - dot);
    CopyToPathBuffer(GetExeDirA() + std::string(name) + ".ini", out);
}

int GetWritableFolderA(char drive, const char* name, char* path) {
    if (!path) return 0;
    // The result is ignored because false also covers a folder just created; the probe below
    // decides. The probe name is appended without a separator, so `path` has to end in '/'.
    MakeDirsA(path);
    if (path[0] != '\0') {
        // A fixed probe name: never follow or reuse something already there.
        const std::string probe = std::string(path) + "~tm_p~";
        const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            return unlink(probe.c_str()) == 0 ? 1 : 0;
        }
    }
    // Drive 'D' and name "Logs" give "D:\Logs\", which NormalizePath turns into a local path.
    const std::string windowsFolder = std::string(1, drive) + ":\\" + (name ? name : "") + "\\";
    const std::string folder = core::NormalizePath(windowsFolder);
    if (folder.empty() || !CopyToPathBuffer(folder, path)) return 0;
    return MakeDirsA(path) ? 1 : 0;
}

bool MakeDirsA(const char* path) {
    if (!path) return false;
    // Whatever stat finds counts as existing, a plain file included.
    if (FileExistsA(path)) return true;
    if (!std::strchr(path, '/')) return false;
    // The result stays "it existed already", as every caller expects.
    core::MakeFolders(path, kFolderMode);
    return false;
}

bool DeleteFolderTreeA(const char* path) { return path && core::DeleteFolderTree(path); }

bool CopyFolderTreeA(const char* destination, const char* source) {
    if (!destination || !source) return false;
    // Listing before creating the destination keeps a copy into a subfolder
    // of the source from copying itself.
    const auto entries = core::ListFolder(source, kEveryName);
    if (!entries) return false;
    core::MakeFolders(destination, kFolderMode);
    for (const core::FolderEntry& entry : *entries) {
        const std::string from = Join(source, entry.name);
        const std::string to = Join(destination, entry.name);
        // Links are tested before folders, so a link to a folder is recreated and not walked into.
        if (entry.isLink)
            CopyLink(from, to);
        else if (entry.isFolder)
            CopyFolderTreeA(to.c_str(), from.c_str());
        else
            core::CopyFileKeepTime(from, to, /*failIfExists=*/false);
    }
    // Failures of single entries are not reported, at any depth.
    return true;
}

bool FileExistsA(const char* path) {
    struct stat st {};
    return path && stat(path, &st) == 0;
}

bool CanCreateFileA(const char* path) {
    if (!path) return false;
    // O_NONBLOCK: a FIFO without a reader fails instead of waiting.
    const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// The file is emptied on opening, so a length that ftruncate refuses, such as a negative one,
// returns false with the old content already gone.
bool TruncateFileA(const char* path, int64_t length) {
    if (!path) return false;
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return false;
    const bool sized = ftruncate(fd, length) == 0;
    // close comes first in the condition so that the descriptor is released even when sizing
    // failed.
    return close(fd) == 0 && sized;
}

bool FileFoundA(const char* pattern) {
    if (!pattern) return false;
    const std::string_view text = pattern;
    const size_t slash = text.rfind('/');
    const std::string folder =
        slash == std::string_view::npos ? "." : std::string(text.substr(0, slash == 0 ? 1 : slash));
    const std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
    // A pattern ending in '/' has no name to match, so it is never found, even if the folder
    // exists.
    if (name.empty()) return false;
    const auto entries = core::ListFolder(folder, name);
    return entries && !entries->empty();
}

// Files are added to what `list` already holds and the sort covers them all, while `total`
// restarts at 0 and counts this folder alone.
void ListFilesByTime(const char* folder, std::vector<ListedFile>& list, uint64_t& total) {
    total = 0;
    if (!folder) return;
    const auto entries = core::ListFolder(folder, kEveryName);
    if (!entries) return;
    // Appended in listing order; the stable sort keeps that order within one
    // two-second step, as inserting each before the first later one would.
    for (const core::FolderEntry& entry : *entries) {
        if (entry.isFolder) continue;
        ListedFile file;
        file.path = Join(folder, entry.name);
        file.size = entry.size;
        StampDosTime(entry.mtime, file.dosDate, file.dosTime);
        total += file.size;
        list.push_back(std::move(file));
    }
    // DOS dates pack year, month and day from the high bits down, so comparing them as integers is
    // chronological: 2024-02-29 is 22621 and 2024-03-05 is 22629.
    std::stable_sort(list.begin(), list.end(), [](const ListedFile& a, const ListedFile& b) {
        return a.dosDate != b.dosDate ? a.dosDate < b.dosDate : a.dosTime < b.dosTime;
    });
}

void TrimFolderToSize(const char* folder, int megabytes) {
    const int64_t limit = static_cast<int64_t>(megabytes) * 1048576;
    const auto belowLimit = [limit](uint64_t total) {
        // A limit of zero or less is never met, so the loop then deletes every file it can. The
        // sign test also keeps a negative limit from becoming a huge unsigned one.
        return limit > 0 && total < static_cast<uint64_t>(limit);
    };
    std::vector<ListedFile> files;
    uint64_t total = 0;
    ListFilesByTime(folder, files, total);
    if (belowLimit(total)) return;
    for (const ListedFile& file : files) {
        // Unlinking works on open files here, so a logger's lock is what
        // marks its file as one that cannot be deleted.
        if (core::IsFileInUse(file.path)) continue;
        if (unlink(file.path.c_str()) != 0) continue;
        // Only a successful unlink lowers the total. With a limit of 5 (5242880 bytes) and 6000000
        // bytes present, deleting files of 500000 and 400000 bytes leaves 5100000 and ends the
        // loop.
        total -= file.size;
        if (belowLimit(total)) return;
    }
}
