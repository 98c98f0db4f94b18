// Whole small text files of the per-user stores, read in one go.
#pragma once

#include <optional>
#include <string>

namespace gui {

// The file's bytes; "" for a missing file, nullopt when it exists but cannot
// be read or is past the small-file limit, so that a rewrite never drops
// content it could not see.
std::optional<std::string> ReadFileText(const std::string& path);

}  // namespace gui
