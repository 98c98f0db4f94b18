/*
 * Answers each size query from a per-folder map that the folder's first query fills. A folder that
 * cannot be listed is stored as an empty map, so its files read 0 for the life of the cache.
 */
#include "plugins/multi/file_size_cache.h"

#include "platform/core/folder_listing.h"

uint64_t FileSizeCache::SizeOf(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    // The folder keeps its separator: "/rec/a.avi" splits into "/rec/" and "a.avi", and a bare
    // name has an empty folder.
    const std::string folder = separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
    const std::string name = path.substr(folder.size());
    auto listed = folders_.find(folder);
    if (listed == folders_.end()) {
        std::map<std::string, uint64_t> sizes;
        if (const auto entries = core::ListFolder(folder, "*"))
            for (const core::FolderEntry& entry : *entries)
                if (!entry.isFolder) sizes.emplace(entry.name, entry.size);
        listed = folders_.emplace(folder, std::move(sizes)).first;
    }
    const auto size = listed->second.find(name);
    return size == listed->second.end() ? 0 : size->second;
}
