#include "workspace/engine/play_engine.h"

#include "outside/ovisk/include/avshow.h"
#include "outside/zentho/include/avplay.h"

// Both libraries answer 0 whatever they found; nothing to act on.
void InitPlayEngine() {
    AVSHOW_Initialize();
    AVPLAY_Initialize();
}

void UninitPlayEngine() {
    AVPLAY_UnInitialize();
    AVSHOW_UnInitialize();
}
