#include "outside/zentho/host/emulated_check.h"

namespace zentho {

int EmulatedCheckFile(const LoadedModule& module, const char* path, const ZIDERO_KEY* keys, int keyCount,
                      int checkKey, ZIDERO_TERMINAL_INFO* terminal, ZIDERO_IO_NAME* ioNames) {
    const MediaSourceApi& api = module.api;
    void* handle = nullptr;
    const int opened = module.Call("ZIDERO_FEOpenFile", 1, [&] {
        return api.ZIDERO_FEOpenFile(path, 0, keys, keyCount, checkKey, &handle);
    });
    if (opened != 0) return opened;
    if (handle == nullptr) return 1;
    // The getters copy their records whatever they answer (zeroed when the
    // file has none), as a module's own check does.
    if (terminal && api.ZIDERO_FEGetTerminalInfo)
        module.Call("ZIDERO_FEGetTerminalInfo", 1, [&] { return api.ZIDERO_FEGetTerminalInfo(handle, terminal); });
    if (ioNames && api.ZIDERO_FEGetIOName)
        module.Call("ZIDERO_FEGetIOName", 1, [&] { return api.ZIDERO_FEGetIOName(handle, ioNames); });
    module.Call("ZIDERO_FECloseFile", 1, [&] { return api.ZIDERO_FECloseFile(handle); });
    return 0;
}

}  // namespace zentho
