// Folder listing with Windows wildcard semantics: case-insensitive patterns,
// "*.*" matching every name, and a stable order sorted by ASCII-folded name.
#pragma once

#include <time.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct FolderEntry {
    std::string name;
    bool isFolder = false;  // a folder, or a link that points at one
    bool isLink = false;    // the entry itself is a symbolic link
    uint64_t size = 0;      // of the file, or of a link's target
    struct timespec mtime {};
};

// The entries of `folder` whose names match `pattern`, without "." and "..",
// sorted by ASCII-folded name (byte order breaks ties). nullopt when the
// folder cannot be opened.
std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder,
                                                   std::string_view pattern);

// Orders names by their ASCII-folded bytes (<0, 0, >0), as Windows compares
// file names; other bytes compare as they are.
int CompareNamesFolded(std::string_view a, std::string_view b);

// Windows wildcard match: '*' any run, '?' one character, ASCII case folded;
// a pattern ending in ".*" also matches the name without any extension.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// True when another open file description holds a lock on the regular file
// `path` (flock(LOCK_EX|LOCK_NB) fails); loggers keep their open file locked.
bool IsFileInUse(const std::string& path);

}  // namespace core
