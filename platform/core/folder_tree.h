// Deleting a folder with everything below it.
#pragma once

#include <string>

namespace core {

// Deletes everything below `path` and then the folder. Links are removed as
// links, never followed. False only when the folder cannot be listed.
bool DeleteFolderTree(const std::string& path);

}  // namespace core
