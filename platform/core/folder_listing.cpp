/*
 * Reads a folder in one pass, keeps the names that fit a wildcard pattern, looks up each one's
 * type, size and time, and sorts the result by folded name. The matcher works on a pattern and a
 * name alone and is tried a second time with a final ".*" cut off. The lock probe at the end
 * stands apart from the listing and shares no state with it.
 */
#include "platform/core/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/core/ascii_case.h"
#include "platform/core/dir_closer.h"

namespace core {
namespace {

// Bytes of the UTF-8 character that starts at `text`; a stray byte counts as
// one, so that '?' still moves on through text that is not UTF-8.
size_t CharLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.front());
    size_t length = 1;
    // The lead byte alone decides: 0xE2 gives 3, cut to 1 by the min below when it is the last
    // byte of the text. The caller must pass a text that is not empty.
    if (lead >= 0xC0 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF7)
        length = 4;
    return std::min(length, text.size());
}

// Greedy match with one back-track point for the last '*': linear in
// practice and never exponential, whatever the pattern.
bool MatchWildcards(std::string_view pattern, std::string_view name) {
    size_t p = 0;
    size_t n = 0;
    size_t starPattern = std::string_view::npos;
    size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // The star first stands for an empty run; its place is kept so that a later mismatch
            // can lengthen the run.
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += CharLength(name.substr(n));
        } else if (p < pattern.size() && FoldAscii(pattern[p]) == FoldAscii(name[n])) {
            ++p;
            ++n;
        } else if (starPattern != std::string_view::npos) {
            // Gives the star one more character and tries the rest again. With "a*b" and "abb",
            // the first 'b' uses up the pattern while a 'b' remains, so the star takes the first
            // 'b' and the second one completes the match.
            p = starPattern + 1;
            starName += CharLength(name.substr(starName));
            n = starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

int CompareNamesFolded(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const auto left = static_cast<unsigned char>(FoldAscii(a[i]));
        const auto right = static_cast<unsigned char>(FoldAscii(b[i]));
        // Compared as unsigned bytes, so names that start with a non-ASCII character sort after
        // ASCII ones even where char is signed.
        if (left != right) return left < right ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    if (MatchWildcards(pattern, name)) return true;
    // "name.*" also finds "name": "*.*" means every file, with or without a dot.
    return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
           MatchWildcards(pattern.substr(0, pattern.size() - 2), name);
}

std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder,
                                                   std::string_view pattern) {
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir) return std::nullopt;
    const int dirFd = dirfd(dir.get());
    std::vector<FolderEntry> entries;
    while (const struct dirent* item = readdir(dir.get())) {
        const std::string_view name = item->d_name;
        if (name == "." || name == "..") continue;
        if (!WildcardMatch(pattern, name)) continue;
        struct stat own {};
        // An entry removed since readdir is simply not listed.
        if (fstatat(dirFd, item->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0) continue;
        FolderEntry entry;
        entry.name = name;
        entry.isLink = S_ISLNK(own.st_mode);
        struct stat target {};
        // A link takes its target's type, size and time. A dangling link keeps its own data and is
        // listed as no folder with size 0.
        const struct stat& info =
            entry.isLink && fstatat(dirFd, item->d_name, &target, 0) == 0 ? target : own;
        entry.isFolder = S_ISDIR(info.st_mode);
        entry.size = S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
        entry.mtime = info.st_mtim;
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        const int folded = CompareNamesFolded(a.name, b.name);
        return folded != 0 ? folded < 0 : a.name < b.name;
    });
    return entries;
}

bool IsFileInUse(const std::string& path) {
    // O_NONBLOCK: opening a FIFO for reading must not wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    bool inUse = false;
    // The probe itself takes the lock when it is free, and the close below gives it up again. Only
    // EWOULDBLOCK means that another holder exists; other failures count as not in use.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        inUse = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return inUse;
}

}  // namespace core
