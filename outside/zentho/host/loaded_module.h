// One media-source module the host has loaded: its file, its entry points and
// the gate of its first call.
#pragma once

#include <string>
#include <utility>

#include "outside/zentho/base/call_barrier.h"
#include "outside/zentho/base/first_call_gate.h"
#include "outside/zentho/host/media_source_api.h"
#include "platform/core/dynamic_library.h"

namespace zentho {

struct LoadedModule {
    std::string fileName;  // "avsrc_multi.so": what the engine writes into a PlayOpenParam
    core::DynamicLibrary library;
    MediaSourceApi api;
    FirstCallGate gate;

    // One visit of an engine call to this module: `body` makes the module
    // calls (each through Call) and runs alone until the module's first visit
    // has returned.
    template <typename Body>
    auto Visit(Body&& body) {
        return gate.Pass(std::forward<Body>(body));
    }

    // One call into the module inside the barrier: a throw gives `failure`.
    template <typename Result, typename Body>
    Result Call(const char* exportName, Result failure, Body&& body) const noexcept {
        return Guarded(fileName.c_str(), exportName, failure, std::forward<Body>(body));
    }
};

}  // namespace zentho
