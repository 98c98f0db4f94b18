// The media-source modules of one folder: found, loaded, checked for their
// exports, initialised, put in priority order, selected by name, and
// uninitialised and unloaded again. The C interface keeps one host over the
// program folder; tests make hosts over folders of their own.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "outside/zentho/host/loaded_module.h"

namespace zentho {

class ModuleHost {
public:
    // Loads every file "avsrc_*.so" of `folder` (absolute, with its trailing
    // '/') in name order, by absolute path and nothing else. A file that does
    // not load, lacks a required export or whose name does not fit a
    // PlayOpenParam is skipped with one log line. Then ZIDERO_Initialize of
    // each module.
    explicit ModuleHost(const std::string& folder);
    // ZIDERO_UnInitialize and unloading, in reverse load order.
    ~ModuleHost();
    ModuleHost(const ModuleHost&) = delete;
    ModuleHost& operator=(const ModuleHost&) = delete;

    // The modules in the order checks ask them.
    const std::vector<LoadedModule*>& InPriorityOrder() const { return ordered_; }
    // The loaded module with the stem of `name` ("avsrc_multi.dll",
    // "libavsrc_multi.so", "C:\x\AVSRC_MULTI"); null for none. Only selects:
    // never loads anything.
    LoadedModule* Find(std::string_view name) const;

private:
    std::vector<std::unique_ptr<LoadedModule>> loaded_;  // load order
    std::vector<LoadedModule*> ordered_;
};

}  // namespace zentho
