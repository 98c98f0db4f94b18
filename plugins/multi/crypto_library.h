// The optional crypto library of the AVI files: looked for only in the
// program folder, by its stem, and opened by absolute path.
#pragma once

#include <string>

#include "platform/core/dynamic_library.h"

// The path of the first file of `folder` (with its trailing '/') whose stem
// is `stem`, or "" when there is none.
std::string FindLibraryByStem(const std::string& folder, const std::string& stem);
// The library, or a closed one when it is absent or does not load (logged).
core::DynamicLibrary LoadCryptoLibrary();
