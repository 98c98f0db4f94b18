// The checks of a host's modules, walked in priority order. Arguments are
// already validated: paths fit, folders end in a separator, `param` is set.
// One log line per check names the call, the path, the module and the
// status; keys are never logged.
#pragma once

#include "outside/zentho/host/module_host.h"
#include "outside/zentho/include/avplay.h"

namespace zentho {

// The first module whose ZIDERO_CheckFileName accepts the path.
int CheckFileName(const ModuleHost& host, const char* path, PlayOpenParam& param);

// Each module accepting the path's name checks the file: ZIDERO_CheckFile, or
// the emulated check when the module lacks it. The first module answering 0
// or 2 (protected, no given key fits) is named in `param` and its answer
// returned; else 1 with `param` untouched.
int CheckFile(const ModuleHost& host, const char* path, const ZIDERO_KEY* keys, int keyCount, int checkKey,
              PlayOpenParam& param, ZIDERO_TERMINAL_INFO* terminal, ZIDERO_IO_NAME* ioNames);

// The same walk over ZIDERO_CheckFolder, asking every module.
int CheckFolder(const ModuleHost& host, const char* folder, const ZIDERO_KEY* keys, int keyCount,
                int checkKey, PlayOpenParam& param, ZIDERO_TERMINAL_INFO* terminal, ZIDERO_IO_NAME* ioNames);

}  // namespace zentho
