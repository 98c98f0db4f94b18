// Compiles with the public header alone and runs against libZentho.so: calls
// that need no modules answer as declared.
#include "outside/zentho/include/avplay.h"

int main() {
    if (AVPLAY_SetDDrawParam(0) != 0 || AVPLAY_SetVideoParam(0) != 0) return 1;
    if (AVPLAY_GetPlayTime(1) != 0 || AVPLAY_Play(1) != 1) return 1;
    PlayOpenParam param{};
    return AVPLAY_CheckFileName("/nowhere/file", &param) == 1 ? 0 : 1;
}
