// Where a loaded module and its host program live, for the modules that
// name their files after them.
#pragma once

#include "platform/core/win_types.h"

// The folder of the module file behind a dlopen handle, symbolic links
// resolved, with a trailing '/', into `out` (MAX_PATH bytes). A null handle
// gives the program folder. False, with `out` emptied, when the module's file
// cannot be found or the folder does not fit.
bool GetModuleDirA(void* module, char* out);

// The host program file's name without folder and extension, computed once.
// "" when it cannot be read.
const char* GetExeBaseName();
