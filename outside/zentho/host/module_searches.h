// The searches of the module a PlayOpenParam names. 1 with no callback when
// it names no loaded module or the module lacks the search; otherwise the
// module's result, its callbacks all made before the call returns. Folders
// arrive with their trailing separator.
#pragma once

#include "outside/zentho/host/module_host.h"
#include "outside/zentho/include/avplay.h"

namespace zentho {

int SearchDay(const ModuleHost& host, const char* folder, const PlayOpenParam& param, void* user,
              ZIDERO_DAY_CALLBACK callback);
int SearchFile(const ModuleHost& host, const char* folder, const PlayOpenParam& param, void* user,
               ZIDERO_GROUP_CALLBACK callback);
int SearchMatchFile(const ModuleHost& host, const char* path, const PlayOpenParam& param, void* user,
                    ZIDERO_GROUP_CALLBACK callback);
int SearchEvent(const ModuleHost& host, const char* folder, const PlayOpenParam& param, void* user,
                ZIDERO_EVENT_CALLBACK callback);

}  // namespace zentho
