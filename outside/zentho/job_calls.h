// What the C calls of the conversion, multi-file conversion and combining
// handles share: the checks of a channel group's arguments, and a call on
// the job of a handle with the modules held loaded.
#pragma once

#include "outside/zentho/engine_modules.h"
#include "outside/zentho/base/call_barrier.h"
#include "outside/zentho/host/play_open_param.h"
#include "outside/zentho/include/avplay.h"
#include "platform/core/handle_table.h"

namespace zentho {

// A module named, count 1..16, each path NUL-terminated within its field,
// channels 0..15, and keys when a key count is given.
bool GroupArgumentsValid(const PlayOpenParam* param, const char paths[16][260], const int channels[16], int count,
                         const ZIDERO_KEY* keys, int keyCount);

// body(job) for a handle of `table`; `failure` for any other.
template <typename Job, typename Body>
int OnJob(core::HandleTable<Job>& table, const char* call, int handle, int failure, Body body) {
    return Guarded(nullptr, call, failure, [&] {
        return EngineModules::Instance().WithHost(failure, [&](const ModuleHost&) {
            const auto job = table.Get(handle);
            return job ? body(*job) : failure;
        });
    });
}

// body(module) for the module the open parameter names, held loaded; 1
// when none does.
template <typename Body>
int WithNamedModule(const PlayOpenParam& param, Body body) {
    return EngineModules::Instance().WithHost(1, [&](const ModuleHost& host) {
        LoadedModule* module = host.Find(ModuleNameOf(param));
        return module ? body(*module) : 1;
    });
}

}  // namespace zentho
