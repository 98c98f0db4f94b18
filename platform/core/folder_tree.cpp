/*
 * Removes a tree depth first: each folder is listed in full, its subfolders are handled by
 * recursion and other entries are unlinked, and then the emptied folder goes.
 */
#include "platform/core/folder_tree.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/folder_listing.h"

namespace core {
namespace {

bool IsLinkPath(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

bool DeleteFolderTree(const std::string& path) {
    // A trailing '/' would make lstat follow a link to its folder, and the link test below would
    // miss it.
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (IsLinkPath(folder)) return unlink(folder.c_str()) == 0;
    const auto entries = ListFolder(folder, "*.*");
    if (!entries) return false;
    for (const FolderEntry& entry : *entries) {
        std::string child = folder;
        if (!child.empty() && child.back() != '/') child += '/';
        child += entry.name;
        if (entry.isFolder && !entry.isLink)
            DeleteFolderTree(child);
        else
            unlink(child.c_str());
    }
    rmdir(folder.c_str());
    return true;
}

}  // namespace core
