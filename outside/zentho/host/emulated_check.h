// The file check of a module that does not export ZIDERO_CheckFile: open
// channel 0, read the device texts and input names, close.
#pragma once

#include "outside/zentho/host/loaded_module.h"

namespace zentho {

// 0 with the records filled, or the open's 1 or 2 with them untouched. A
// throwing call counts as 1; a file that opened is always closed.
int EmulatedCheckFile(const LoadedModule& module, const char* path, const ZIDERO_KEY* keys, int keyCount,
                      int checkKey, ZIDERO_TERMINAL_INFO* terminal, ZIDERO_IO_NAME* ioNames);

}  // namespace zentho
