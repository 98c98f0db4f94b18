/*
 * The public walkers turn their wide paths into local byte paths, build an extension filter where
 * they take one, choose a link policy for a Walk, and hand all this to a recursive function in the
 * anonymous namespace. That function gets a folder's whole listing from Walk::Enter, recurses into
 * folder entries and treats the rest as files. The same Walk goes down by reference, so its record
 * of entered folders spans one public call and no more. Removal of a folder is tried after its
 * entries are handled, so emptied subfolders are gone before their parent's turn. An unsearchable
 * subfolder is passed over by the level above.
 */
#include "foundation/xlib/folder_operations.h"

#include <sys/stat.h>

#include <optional>
#include <set>
#include <utility>

#include "foundation/xlib/path_functions.h"
#include "foundation/xlib/string_functions.h"
#include "platform/core/file_operations.h"
#include "platform/core/folder_listing.h"
#include "platform/core/folders.h"

namespace {

// The walks run on the file system's own byte names, so a name that is not
// valid UTF-8 is still deleted, copied or moved; wide text appears only where
// a caller sees a path.
std::string LocalFolder(const std::wstring& path) {
    std::string folder = LocalPath(path);
    // The closing separator lets the walkers build paths by plain concatenation of folder and
    // entry name.
    return AddBackslashA(folder);
}

// How a walker compares a file's extension with its filter.
class ExtensionFilter {
public:
    // "" and "*.*" pass every file; case is ignored.
    static ExtensionFilter IgnoringCase(const std::wstring& filter) {
        // Folding the filter once here leaves only the file's side to fold in Passes: ".AVI" is
        // kept as ".avi", which the file "Clip.Avi" then matches.
        std::wstring lower = ToLowerW(filter);
        if (lower == L"*.*") lower.clear();
        return ExtensionFilter(std::move(lower), true);
    }
    // "" passes every file; case counts.
    static ExtensionFilter Exact(const std::wstring& filter) {
        return ExtensionFilter(filter, false);
    }
    // "*.log" reads as ".log" and "*.*" as every file; case counts.
    static ExtensionFilter FromPattern(const std::wstring& filter) {
        std::wstring pattern = TrimW(filter);
        // "*.*" must go first: the next replacement alone would turn it into ".*", which would be
        // compared as a literal extension instead of passing every file. " *.log " becomes "*.log"
        // by the trim and ".log" by the second replacement.
        ReplaceAllW(pattern, L"*.*", L"");
        ReplaceAllW(pattern, L"*.", L".");
        return ExtensionFilter(std::move(pattern), false);
    }

    bool Passes(const std::string& name) const {
        if (extension_.empty()) return true;
        const std::wstring extension = GetExtensionW(FromUtf8(name));
        return (foldCase_ ? ToLowerW(extension) : extension) == extension_;
    }

private:
    // Private, so that a filter comes from one of the factories above. With `foldCase` true the
    // extension must already be lower-case, since Passes folds only the extension of the file.
    ExtensionFilter(std::wstring extension, bool foldCase)
        : extension_(std::move(extension)), foldCase_(foldCase) {}

    std::wstring extension_;
    bool foldCase_;
};

// The folders one walk has entered and how it treats links to folders.
class Walk {
public:
    enum class Links {
        // Descends through links, entering each folder once, so a loop ends.
        Follow,
        // A link to a folder is an entry like a file: deleting or moving it
        // never touches what it points at.
        AsEntries,
    };

    explicit Walk(Links links) : links_(links) {}

    // The entries of `folder` (ending in '/') in sorted order; nullopt when it
    // cannot be searched. A folder entered before gives no entries.
    std::optional<std::vector<core::FolderEntry>> Enter(const std::string& folder) {
        if (links_ == Links::Follow) {
            // stat follows links, so a link and the folder it points at give the same device and
            // inode and count as one folder.
            struct stat info {};
            if (stat(folder.c_str(), &info) != 0) return std::nullopt;
            // An empty list rather than nullopt: a repeat visit is no failure, so the caller
            // carries on as it would for an empty folder.
            if (!visited_.emplace(info.st_dev, info.st_ino).second)
                return std::vector<core::FolderEntry>();
        }
        auto entries = core::ListFolder(folder, "*");
        if (entries && links_ == Links::AsEntries) {
            // Clearing isFolder sends a linked folder down the callers' file branch, where a
            // filter, if the walk has one, applies to the link's name as well.
            for (core::FolderEntry& entry : *entries)
                if (entry.isLink) entry.isFolder = false;
        }
        return entries;
    }

private:
    Links links_;
    // Device and inode together, since inode numbers are unique only within one file system.
    // Filled only under Links::Follow; the other policy descends through no link and needs no
    // record.
    std::set<std::pair<dev_t, ino_t>> visited_;
};

// Keeps the closing '/' that Enter and the path concatenations expect.
std::string SubfolderOf(const std::string& folder, const core::FolderEntry& entry) {
    return folder + entry.name + "/";
}

bool FindIn(Walk& walk, const std::string& folder, const ExtensionFilter& filter, bool recurse,
            bool namesOnly, std::vector<std::wstring>& list) {
    const auto entries = walk.Enter(folder);
    if (!entries) return false;
    for (const core::FolderEntry& entry : *entries) {
        if (entry.isFolder) {
            // The nested result is dropped, so a subfolder that cannot be searched just adds
            // nothing to the list.
            if (recurse) FindIn(walk, SubfolderOf(folder, entry), filter, recurse, namesOnly, list);
        } else if (filter.Passes(entry.name)) {
            // With `namesOnly` the subfolder is lost, so files of the same name in two folders
            // appear as equal entries.
            list.push_back(FromUtf8(namesOnly ? entry.name : folder + entry.name));
        }
    }
    return true;
}

// Unsearchable and Stopped are kept apart because a parent walks on after the first but must end
// on the second; EnumFolderFiles turns both into false.
enum class EnumOutcome { Unsearchable, Stopped, Finished };

EnumOutcome EnumIn(Walk& walk, const std::string& folder, bool recurse,
                   const ExtensionFilter& filter, EnumFolderFilesCallback callback, void* user) {
    const auto entries = walk.Enter(folder);
    if (!entries) return EnumOutcome::Unsearchable;
    for (const core::FolderEntry& entry : *entries) {
        if (entry.isFolder) {
            if (recurse && EnumIn(walk, SubfolderOf(folder, entry), recurse, filter, callback,
                                  user) == EnumOutcome::Stopped)
                return EnumOutcome::Stopped;
        } else if (filter.Passes(entry.name) && callback != nullptr &&
                   !callback(FromUtf8(folder + entry.name), user)) {
            // Reached only when a callback exists and returned false. With a null callback the
            // walk still runs to its end and counts as Finished.
            return EnumOutcome::Stopped;
        }
    }
    return EnumOutcome::Finished;
}

// The listing is complete before the first deletion, so removing entries does not disturb the
// loop. Without `recurse` a subfolder stays, and so keeps this folder from being removed.
bool DeleteIn(Walk& walk, const std::string& folder, const ExtensionFilter& filter, bool recurse) {
    const auto entries = walk.Enter(folder);
    if (!entries) return false;
    for (const core::FolderEntry& entry : *entries) {
        if (entry.isFolder) {
            if (recurse) DeleteIn(walk, SubfolderOf(folder, entry), filter, recurse);
        } else if (filter.Passes(entry.name)) {
            core::DeleteFile(folder + entry.name);
        }
    }
    core::RemoveDirectory(folder);  // fails harmlessly while entries remain
    return true;
}

// Failures are ignored on the way: an entry that cannot be deleted keeps its folder, and through
// it each parent, in place, while the rest of the tree is still removed.
void RemoveTreeIn(Walk& walk, const std::string& folder) {
    const auto entries = walk.Enter(folder);
    if (!entries) return;
    for (const core::FolderEntry& entry : *entries) {
        if (entry.isFolder)
            RemoveTreeIn(walk, SubfolderOf(folder, entry));
        else
            core::DeleteFile(folder + entry.name);
    }
    core::RemoveDirectory(folder);
}

enum class CopyMode {
    Replace,  // destination made before its first file; existing files replaced
    Keep,     // destination made at the start; existing files kept
    Since,    // as Keep, for files written after a bound
};

struct CopyRequest {
    ExtensionFilter filter;
    bool recurse;
    CopyMode mode;
    // Compared only in CopyMode::Since; the other copies leave it value-initialised.
    xDateTime since;
};

// A file whose time cannot be read counts as not written after `since`, and so does one written
// exactly at it; CopyIn skips both.
bool WrittenAfter(const std::string& path, const xDateTime& since) {
    xDateTime modified;
    return GetFileModifiedTime(FromUtf8(path), &modified) != 0 && modified > since;
}

bool CopyIn(Walk& walk, const std::string& source, const std::string& destination,
            const CopyRequest& request) {
    const auto entries = walk.Enter(source);
    if (!entries) return false;
    const std::wstring wideDestination = FromUtf8(destination);
    // Keep and Since start with true, so the next line makes the folder even if no file passes.
    // Replace starts with false and leaves the folder to the first file that gets through the
    // filter.
    bool destinationMade = request.mode != CopyMode::Replace;
    if (destinationMade && !FolderExists(wideDestination)) CreateFolderPath(wideDestination);
    for (const core::FolderEntry& entry : *entries) {
        const std::string path = source + entry.name;
        if (entry.isFolder) {
            // In Replace mode this level may not have made its own destination yet, so the nested
            // call relies on CreateFolderPath to make missing parents as well.
            if (request.recurse) CopyIn(walk, path + "/", destination + entry.name + "/", request);
            continue;
        }
        if (!request.filter.Passes(entry.name)) continue;
        if (request.mode == CopyMode::Since && !WrittenAfter(path, request.since)) continue;
        if (!destinationMade) {
            CreateFolderPath(wideDestination);
            destinationMade = true;
        }
        // The last argument is the fail-if-exists flag: true in Keep and Since, where an existing
        // file makes this one copy fail and the loop goes on.
        core::CopyFileKeepTime(path, destination + entry.name, request.mode != CopyMode::Replace);
    }
    return true;
}

bool CopyFolder(const std::wstring& source, const std::wstring& destination,
                const CopyRequest& request) {
    Walk walk(Walk::Links::Follow);
    return CopyIn(walk, LocalFolder(source), LocalFolder(destination), request);
}

// A file whose target already exists stays in the source, so the final RemoveDirectory refuses for
// this folder and then for its parents. Subfolders are moved within the loop, before the removal
// of this folder is tried.
bool MoveIn(Walk& walk, const std::string& source, const std::string& destination,
            const ExtensionFilter& filter, bool recurse) {
    const auto entries = walk.Enter(source);
    if (!entries) return false;
    bool destinationMade = false;
    for (const core::FolderEntry& entry : *entries) {
        const std::string path = source + entry.name;
        if (entry.isFolder) {
            if (recurse) MoveIn(walk, path + "/", destination + entry.name + "/", filter, recurse);
            continue;
        }
        if (!filter.Passes(entry.name)) continue;
        if (!destinationMade) {
            CreateFolderPath(FromUtf8(destination));
            destinationMade = true;
        }
        core::MoveFileNoReplace(path, destination + entry.name);
    }
    core::RemoveDirectory(source);  // only once nothing is left in it
    return true;
}

void DeleteOldIn(Walk& walk, const std::string& folder, int32_t days, const ExtensionFilter& filter,
                 const std::string& namePart, bool recurse, bool removeEmpty) {
    const xDateTime now = NowLocal();
    const auto entries = walk.Enter(folder);
    if (!entries) return;
    for (const core::FolderEntry& entry : *entries) {
        if (entry.isFolder) {
            if (recurse)
                DeleteOldIn(walk, SubfolderOf(folder, entry), days, filter, namePart, recurse,
                            removeEmpty);
            continue;
        }
        // An empty `namePart` is found at position 0 of every name and so passes all. The search
        // compares UTF-8 bytes, which is why DeleteOldFiles converts the part first.
        if (entry.name.find(namePart) == std::string::npos || !filter.Passes(entry.name)) continue;
        const std::string path = folder + entry.name;
        xDateTime modified;
        // Without a readable time there is no age to judge, so the file is kept.
        if (GetFileModifiedTime(FromUtf8(path), &modified) == 0) continue;
        // Strictly more: with `days` at 7, a file 7 days old stays and one 8 days old goes.
        if (DaysBetween(now, modified) > days) core::DeleteFile(path);
    }
    // A file passed over keeps the folder from being empty, so rmdir refuses.
    if (removeEmpty) core::RemoveDirectory(folder);
}

}  // namespace

bool CopyFileW(const std::wstring& source, const std::wstring& target, bool failIfExists) {
    return core::CopyFileKeepTime(LocalPath(source), LocalPath(target), failIfExists);
}

bool MoveFileW(const std::wstring& source, const std::wstring& target) {
    return core::MoveFileNoReplace(LocalPath(source), LocalPath(target));
}

bool DeleteFileW(const std::wstring& path) { return core::DeleteFile(LocalPath(path)); }

bool RemoveDirectoryW(const std::wstring& path) { return core::RemoveDirectory(LocalPath(path)); }

bool FindFiles(const std::wstring& folder, std::vector<std::wstring>& list,
               const std::wstring& filter, bool recurse, bool namesOnly) {
    Walk walk(Walk::Links::Follow);
    return FindIn(walk, LocalFolder(folder), ExtensionFilter::IgnoringCase(filter), recurse,
                  namesOnly, list);
}

bool EnumFolderFiles(const std::wstring& folder, bool recurse, const std::wstring& filter,
                     EnumFolderFilesCallback callback, void* user) {
    Walk walk(Walk::Links::Follow);
    return EnumIn(walk, LocalFolder(folder), recurse, ExtensionFilter::Exact(filter), callback,
                  user) == EnumOutcome::Finished;
}

bool CollectFolderFiles(const std::wstring& folder, bool recurse, const std::wstring& filter,
                        std::vector<std::wstring>& list) {
    // A lambda without captures converts to the plain function pointer EnumFolderFiles takes, so
    // the list travels through `user`. It returns true each time, so a false result can only mean
    // that the folder could not be searched.
    const auto append = [](std::wstring path, void* user) {
        static_cast<std::vector<std::wstring>*>(user)->push_back(std::move(path));
        return true;
    };
    return EnumFolderFiles(folder, recurse, filter, append, &list);
}

bool DeleteFolderFiles(const std::wstring& folder, const std::wstring& filter, bool recurse) {
    Walk walk(Walk::Links::AsEntries);
    return DeleteIn(walk, LocalFolder(folder), ExtensionFilter::IgnoringCase(filter), recurse);
}

// The outcome of the walk is not reported: the result is true even when some entries remain.
bool RemoveFolderTree(const std::wstring& folder) {
    if (!FolderExists(folder)) return true;
    Walk walk(Walk::Links::AsEntries);
    RemoveTreeIn(walk, LocalFolder(folder));
    return true;
}

bool CopyFolderFiles(const std::wstring& source, const std::wstring& destination,
                     const std::wstring& filter, bool recurse) {
    return CopyFolder(source, destination,
                      {ExtensionFilter::IgnoringCase(filter), recurse, CopyMode::Replace, {}});
}

bool CopyFolderFilesKeep(const std::wstring& source, const std::wstring& destination,
                         const std::wstring& filter, bool recurse) {
    return CopyFolder(source, destination,
                      {ExtensionFilter::IgnoringCase(filter), recurse, CopyMode::Keep, {}});
}

bool CopyFolderFilesSince(const std::wstring& source, const std::wstring& destination,
                          const std::wstring& filter, bool recurse, const xDateTime& since) {
    return CopyFolder(source, destination,
                      {ExtensionFilter::IgnoringCase(filter), recurse, CopyMode::Since, since});
}

bool MoveFolderFiles(const std::wstring& source, const std::wstring& destination,
                     const std::wstring& filter, bool recurse) {
    // Under AsEntries a link to a folder is moved by renaming the link itself, provided its name
    // passes the filter.
    Walk walk(Walk::Links::AsEntries);
    return MoveIn(walk, LocalFolder(source), LocalFolder(destination),
                  ExtensionFilter::IgnoringCase(filter), recurse);
}

void DeleteOldFiles(const std::wstring& folder, int32_t days, const std::wstring& filter,
                    const std::wstring& namePart, bool recurse, bool removeEmpty) {
    Walk walk(Walk::Links::AsEntries);
    DeleteOldIn(walk, LocalFolder(folder), days, ExtensionFilter::FromPattern(filter),
                ToUtf8(namePart), recurse, removeEmpty);
}
