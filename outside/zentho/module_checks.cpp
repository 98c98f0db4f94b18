/*
 * Puts a path to the loaded modules in priority order and writes the name of the one that answers
 * for it into the caller's open parameters. Each entry point supplies only its question as a
 * lambda; the shared walk settles the result, logs it once and fills in the name. When the answer
 * is 1, the walk leaves the parameters untouched.
 */
#include "outside/zentho/module_checks.h"

#include "foundation/helpers/log.h"
#include "outside/zentho/emulated_check.h"
#include "outside/zentho/play_open_param.h"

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
// The first 0 wins; otherwise the first module that answered 2 is named.
template <typename Check>
int WalkModules(const ModuleHost& host, const char* call, const char* path, PlayOpenParam& param, Check check) {
    LoadedModule* protectedBy = nullptr;
    for (LoadedModule* module : host.InPriorityOrder()) {
        const int result = module->Visit([&] { return check(*module); });
        if (result == 0) {
            WriteModuleName(param, module->fileName);
            LogResult(call, path, module, 0);
            return 0;
        }
        // A 2 does not end the walk, since a later module may still answer 0: answers of 1, 2, 2,
        // 0 give 0 and the fourth module's name, while 1, 2, 2 give 2 and the second's.
        if (result == 2 && protectedBy == nullptr) protectedBy = module;
    }
    if (protectedBy) {
        WriteModuleName(param, protectedBy->fileName);
        LogResult(call, path, protectedBy, 2);
        return 2;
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
        // The name test comes first, so a module that refuses the name is not asked about the
        // contents.
        if (!AcceptsName(module, path)) return 1;
        // For a module without this export, EmulatedCheckFile answers the same question.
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
        // Folders have no emulation: a module without the export counts as a refusal and the walk
        // goes on.
        if (!module.api.ZIDERO_CheckFolder) return 1;
        return module.Call("ZIDERO_CheckFolder", 1, [&] {
            return module.api.ZIDERO_CheckFolder(folder, keys, keyCount, checkKey, terminal, ioNames);
        });
    });
}

}  // namespace zentho
