// Outside libraries beside the program are found by their stem, whatever
// their extension and version suffix, and opened by absolute path.
#pragma once

#include <string>

// The path of the first file of `folder` (with its trailing '/') whose stem
// is `stem`, or "" when there is none.
std::string FindLibraryByStem(const std::string& folder, const std::string& stem);
