#include "outside/zentho/engine_modules.h"

#include <mutex>

#include "foundation/helpers/file_helpers.h"
#include "foundation/helpers/log.h"
#include "outside/zentho/convert/convert_jobs.h"
#include "outside/zentho/play/playback_sessions.h"
#include "outside/zentho/play/sdl_audio_output.h"

namespace zentho {

namespace {

thread_local int t_callDepth = 0;

}  // namespace

EngineModules::CallDepth::CallDepth() { ++t_callDepth; }
EngineModules::CallDepth::~CallDepth() { --t_callDepth; }

EngineModules& EngineModules::Instance() {
    static EngineModules instance;
    return instance;
}

int EngineModules::Initialize() {
    std::unique_lock<std::shared_mutex> lock(lock_);
    if (references_ == 0) {
        host_ = std::make_unique<ModuleHost>(GetExeDirA());
        StartAudioSystem();
    }
    ++references_;
    return 0;
}

int EngineModules::UnInitialize() {
    if (t_callDepth > 0) {
        CLog::Write(CLog::GetInstance(), 2, "%s", "AVPLAY_UnInitialize refused inside an engine call");
        return 1;
    }
    {
        std::unique_lock<std::shared_mutex> lock(lock_);
        if (references_ == 0) return 0;
        if (references_ > 1) {
            --references_;
            return 0;
        }
    }
    // The sessions read through the modules: they close (joined) first, and
    // outside the lock, since their callbacks may still be calling in.
    CloseAllPlaybackSessions();
    CloseAllConvertJobs();
    // The host goes under the lock, so a new AVPLAY_Initialize cannot load
    // and initialise a module that is still being uninitialised.
    std::unique_lock<std::shared_mutex> lock(lock_);
    if (references_ == 0) return 0;
    if (--references_ == 0) {
        CloseAllPlaybackSessions();  // any opened meanwhile
        CloseAllConvertJobs();
        host_.reset();
        StopAudioSystem();
    }
    return 0;
}

}  // namespace zentho
