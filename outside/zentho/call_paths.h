// The paths the C interface accepts: each must fit its 260-byte field with
// its terminator, and is refused, never cut, when it does not.
#pragma once

#include <optional>
#include <string>

namespace zentho {

// At most 259 bytes.
bool PathFits(const char* path);

// The folder with a trailing '/' unless it ends in '/' or '\' already;
// nullopt for null, "" (never the root by accident) or when the result
// does not fit.
std::optional<std::string> FolderWithSeparator(const char* folder);

}  // namespace zentho
