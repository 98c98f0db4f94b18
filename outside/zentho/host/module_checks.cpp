#include "outside/zentho/host/module_checks.h"

#include "foundation/helpers/log.h"
#include "outside/zentho/host/emulated_check.h"
#include "outside/zentho/host/play_open_param.h"

namespace zentho {

namespace {

void LogResult(const char* call, const char* path, const LoadedModule* module, int result) {
    CLog::Write(CLog::GetInstance(), 2, "%s %s: %s %d", call, path, module ? module->fileName.c_str() : "no module",
                result);
}

bool AcceptsName(const LoadedModule& module, const char* path) {
    return module.Call("ZIDERO_CheckFileName", 1, [&] { return module.api.ZIDERO_CheckFileName(path); }) == 0;
}

// Asks the modules in priority order with `check` (0, 1 or 2 for one module).
// The first module that answers 0 or 2 is named and its answer returned. A
// 2 ends the walk too: the module that found the file protected is the one
// that reads its key block, and a lower-ranked module claiming the same
// names without reading keys would answer 0 for a file it cannot decipher,
// so the password prompt would never come.
template <typename Check>
int WalkModules(const ModuleHost& host, const char* call, const char* path, PlayOpenParam& param, Check check) {
    for (LoadedModule* module : host.InPriorityOrder()) {
        const int result = module->Visit([&] { return check(*module); });
        if (result == 0 || result == 2) {
            WriteModuleName(param, module->fileName);
            LogResult(call, path, module, result);
            return result;
        }
    }
    LogResult(call, path, nullptr, 1);
    return 1;
}

}  // namespace

int CheckFileName(const ModuleHost& host, const char* path, PlayOpenParam& param) {
    return WalkModules(host, "AVPLAY_CheckFileName", path, param,
                       [&](const LoadedModule& module) { return AcceptsName(module, path) ? 0 : 1; });
}

int CheckFile(const ModuleHost& host, const char* path, const ZIDERO_KEY* keys, int keyCount, int checkKey,
              PlayOpenParam& param, ZIDERO_TERMINAL_INFO* terminal, ZIDERO_IO_NAME* ioNames) {
    return WalkModules(host, "AVPLAY_CheckFile", path, param, [&](const LoadedModule& module) {
        if (!AcceptsName(module, path)) return 1;
        if (!module.api.ZIDERO_CheckFile)
            return EmulatedCheckFile(module, path, keys, keyCount, checkKey, terminal, ioNames);
        return module.Call("ZIDERO_CheckFile", 1, [&] {
            return module.api.ZIDERO_CheckFile(path, keys, keyCount, checkKey, terminal, ioNames);
        });
    });
}

int CheckFolder(const ModuleHost& host, const char* folder, const ZIDERO_KEY* keys, int keyCount, int checkKey,
                PlayOpenParam& param, ZIDERO_TERMINAL_INFO* terminal, ZIDERO_IO_NAME* ioNames) {
    return WalkModules(host, "AVPLAY_CheckFolder", folder, param, [&](const LoadedModule& module) {
        if (!module.api.ZIDERO_CheckFolder) return 1;
        return module.Call("ZIDERO_CheckFolder", 1, [&] {
            return module.api.ZIDERO_CheckFolder(folder, keys, keyCount, checkKey, terminal, ioNames);
        });
    });
}

}  // namespace zentho
