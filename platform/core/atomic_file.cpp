/*
 * Replaces a file by writing a full copy beside it and renaming that over the old one. The
 * temporary lies in the target's own folder because rename cannot cross file systems.
 * CreateTemporaryBeside and RemoveTemporariesBeside share one naming rule, so leftovers can be
 * told from other files by name alone.
 */
#include "platform/core/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/dir_closer.h"
#include "platform/core/fd_io.h"

namespace core {
namespace {

// The file that is really replaced: a symbolic link is followed so that the
// link itself stays in place.
bool ResolveTarget(const std::string& path, std::string& target) {
    struct stat st {};
    // A path that does not exist yet passes as it stands, so a new file can be created this way.
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        target = path;
        return true;
    }
    std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
    // A link whose target is missing cannot be resolved, and the replacement fails.
    if (!resolved) return false;
    target = resolved.get();
    return true;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    // The slash stays on, so that a name can be appended directly: "a/b.txt" gives "a/", while
    // "b.txt" gives an empty string for the current folder.
    return path.substr(0, slash + 1);
}

// The hidden name a temporary of `target` starts with: "." and its base name,
// followed by "." and 16 hexadecimal digits.
std::string TemporaryPrefix(const std::string& target) {
    const size_t slash = target.rfind('/');
    return "." + (slash == std::string::npos ? target : target.substr(slash + 1));
}

constexpr size_t kTemporarySuffixLength = 17;

bool IsTemporarySuffix(std::string_view suffix) {
    // The search starts at 1 to pass over the dot. ".00000000000000ff" matches; capital digits do
    // not, as the names are written in lower case.
    return suffix.size() == kTemporarySuffixLength && suffix[0] == '.' &&
           suffix.find_first_not_of("0123456789abcdef", 1) == std::string_view::npos;
}

}  // namespace

int CreateTemporaryBeside(const std::string& target, std::string& temporary) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        uint64_t random = 0;
        if (getrandom(&random, sizeof random, 0) != sizeof random) return -1;
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(random));
        temporary = FolderOf(target) + TemporaryPrefix(target) + suffix;
        // O_EXCL makes the call fail on a name already taken, so an existing file is never opened
        // here.
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name clash is worth another random number; other errors, such as a missing
        // folder, would come back each time.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
    std::string target;
    if (path.empty() || !ResolveTarget(path, target)) return false;
    struct stat existing {};
    const bool exists = stat(target.c_str(), &existing) == 0;

    std::string temporary;
    const int fd = CreateTemporaryBeside(target, temporary);
    if (fd < 0) return false;
    // The first failure skips the rest. The sync comes before the rename, so that after a crash
    // the name does not lead to bytes that never reached the disk.
    bool ok = (!exists || fchmod(fd, existing.st_mode & 07777) == 0) && WriteAll(fd, bytes) &&
              fsync(fd) == 0;
    // close stands first so that the descriptor is released even when an earlier step failed.
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

void RemoveTemporariesBeside(const std::string& target) {
    const std::string folder = FolderOf(target);
    const std::string prefix = TemporaryPrefix(target);
    std::unique_ptr<DIR, DirCloser> listing(opendir(folder.empty() ? "." : folder.c_str()));
    if (!listing) return;
    // Names are gathered first and deleted afterwards, so the folder does not change while it is
    // being listed.
    std::vector<std::string> found;
    while (const dirent* entry = readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name.starts_with(prefix) && IsTemporarySuffix(name.substr(prefix.size()))) found.emplace_back(name);
    }
    for (const std::string& name : found) unlink((folder + name).c_str());
}

}  // namespace core
