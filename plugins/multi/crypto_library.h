// The optional crypto library of the AVI files: looked for only in the
// program folder, by its stem, and opened by absolute path.
#pragma once

#include <string>

#include "platform/core/dynamic_library.h"
#include "plugins/avi_write/library_by_stem.h"

// The library, or a closed one when it is absent or does not load (logged).
core::DynamicLibrary LoadCryptoLibrary();
