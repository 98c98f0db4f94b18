// The process-wide module host of the C interface, reference-counted by
// AVPLAY_Initialize and AVPLAY_UnInitialize. The host does not change while
// a call uses it: calls hold the table lock shared, and the last
// AVPLAY_UnInitialize takes it exclusively, so it waits for running checks
// and searches before it unloads anything.
#pragma once

#include <memory>
#include <shared_mutex>
#include <utility>

#include "outside/zentho/host/module_host.h"

namespace zentho {

class EngineModules {
public:
    static EngineModules& Instance();

    // The first reference loads the modules of the program folder. 0.
    int Initialize();
    // The last reference closes every playback session, then unloads the
    // modules. 0; 1 when called from inside an engine call on the same thread
    // (a search callback), which would wait for itself.
    int UnInitialize();

    // body(host) under the shared lock; `failure` when no host is loaded.
    template <typename Body>
    int WithHost(int failure, Body&& body) {
        std::shared_lock<std::shared_mutex> lock(lock_);
        if (!host_) return failure;
        const CallDepth depth;
        return std::forward<Body>(body)(static_cast<const ModuleHost&>(*host_));
    }

private:
    EngineModules() = default;

    // Marks the calling thread as inside an engine call.
    struct CallDepth {
        CallDepth();
        ~CallDepth();
    };

    std::shared_mutex lock_;
    int references_ = 0;
    std::unique_ptr<ModuleHost> host_;
};

}  // namespace zentho
