// The global calls of the C interface.
#include "outside/zentho/engine_modules.h"
#include "outside/zentho/base/call_barrier.h"
#include "outside/zentho/include/avplay.h"
#include "outside/zentho/media/render_flags.h"

using zentho::Guarded;

// The modules' own status is the result; 1 is the failure value.
int AVPLAY_Initialize(void) {
    return Guarded(nullptr, "AVPLAY_Initialize", 1, [] { return zentho::EngineModules::Instance().Initialize(); });
}

int AVPLAY_UnInitialize(void) {
    return Guarded(nullptr, "AVPLAY_UnInitialize", 1,
                   [] { return zentho::EngineModules::Instance().UnInitialize(); });
}

int AVPLAY_SetDDrawParam(int rgb16) {
    // Any non-zero value means on. The call takes no handle, so the setting belongs to no single
    // job.
    zentho::SetRgb16Rendering(rgb16 != 0);
    return 0;
}

int AVPLAY_SetVideoParam(int watermark) {
    // Non-zero means on, as above.
    zentho::SetWatermarkCheck(watermark != 0);
    return 0;
}
