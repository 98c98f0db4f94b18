/*
 * Bounds the length of paths from callers and completes folder paths with a separator.
 */
#include "outside/zentho/call_paths.h"

#include <cstring>

namespace zentho {

namespace {

constexpr size_t kMaxPathLength = 259;

}  // namespace

bool PathFits(const char* path) { return path != nullptr && strnlen(path, kMaxPathLength + 1) <= kMaxPathLength; }

std::optional<std::string> FolderWithSeparator(const char* folder) {
    if (!PathFits(folder) || folder[0] == '\0') return std::nullopt;
    std::string result = folder;
    if (result.back() != '/' && result.back() != '\\') result += '/';
    // Needed after the append: a folder of 259 bytes passes PathFits but reaches 260 with its
    // slash.
    if (result.size() > kMaxPathLength) return std::nullopt;
    return result;
}

}  // namespace zentho
