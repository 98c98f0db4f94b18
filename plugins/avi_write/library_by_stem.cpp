/*
 * Walks the folder's listing in the order given and joins the first matching file's name to the
 * folder; a failed listing also gives "".
 */
#include "plugins/avi_write/library_by_stem.h"

#include "platform/core/folder_listing.h"

std::string FindLibraryByStem(const std::string& folder, const std::string& stem) {
    const auto entries = core::ListFolder(folder, "*");
    if (!entries) return {};
    for (const core::FolderEntry& entry : *entries)
        if (!entry.isFolder && core::SameModule(entry.name, stem)) return folder + entry.name;
    return {};
}
