/*
 * Runs one search in the module that an open parameter names. Each public function wraps its
 * export in a lambda and hands it to SearchThrough, which finds the module, makes the call and
 * logs the outcome. CallIfExported, inside the lambda, turns a missing export into 1, the same
 * answer as for a missing module.
 */
#include "outside/zentho/host/module_searches.h"

#include "foundation/helpers/log.h"
#include "outside/zentho/host/play_open_param.h"

namespace zentho {

namespace {

// `search` of the module the block names: its result, or 1 when the block
// names no loaded module or the module lacks the search.
template <typename Search>
int SearchThrough(const ModuleHost& host, const char* call, const char* exportName, const char* path,
                  const PlayOpenParam& param, Search search) {
    LoadedModule* module = host.Find(ModuleNameOf(param));
    // Keeps its 1 when no module is found; the log line below is written all the same, with "no
    // module" for the name.
    int result = 1;
    if (module) {
        // The export is tested inside the lambda, so a module that lacks it is still entered
        // through Visit and Call and logged by its file name.
        result = module->Visit([&] { return module->Call(exportName, 1, [&] { return search(module->api); }); });
    }
    CLog::Write(CLog::GetInstance(), 2, "%s %s: %s %d", call, path, module ? module->fileName.c_str() : "no module",
                result);
    return result;
}

// The module's search, or 1 when it does not export it.
template <typename Function, typename... Arguments>
int CallIfExported(Function function, Arguments... arguments) {
    // A null pointer stands for an export the module does not have and is never called.
    return function ? function(arguments...) : 1;
}

}  // namespace

// The export's name is passed as text beside the pointer the lambda calls. Nothing ties the two
// together, so change them as a pair, here and in the searches below.
int SearchDay(const ModuleHost& host, const char* folder, const PlayOpenParam& param, void* user,
              ZIDERO_DAY_CALLBACK callback) {
    return SearchThrough(host, "AVPLAY_SearchDay", "ZIDERO_SearchDay", folder, param, [&](const MediaSourceApi& api) {
        return CallIfExported(api.ZIDERO_SearchDay, folder, user, callback);
    });
}

int SearchFile(const ModuleHost& host, const char* folder, const PlayOpenParam& param, void* user,
               ZIDERO_GROUP_CALLBACK callback) {
    return SearchThrough(host, "AVPLAY_SearchFile", "ZIDERO_SearchFile", folder, param,
                         [&](const MediaSourceApi& api) {
                             return CallIfExported(api.ZIDERO_SearchFile, folder, user, callback);
                         });
}

// Takes the path of a file where the other three take a folder; it is handed on unchanged.
int SearchMatchFile(const ModuleHost& host, const char* path, const PlayOpenParam& param, void* user,
                    ZIDERO_GROUP_CALLBACK callback) {
    return SearchThrough(host, "AVPLAY_SearchMatchFile", "ZIDERO_SearchMatchFile", path, param,
                         [&](const MediaSourceApi& api) {
                             return CallIfExported(api.ZIDERO_SearchMatchFile, path, user, callback);
                         });
}

int SearchEvent(const ModuleHost& host, const char* folder, const PlayOpenParam& param, void* user,
                ZIDERO_EVENT_CALLBACK callback) {
    return SearchThrough(host, "AVPLAY_SearchEvent", "ZIDERO_SearchEvent", folder, param,
                         [&](const MediaSourceApi& api) {
                             return CallIfExported(api.ZIDERO_SearchEvent, folder, user, callback);
                         });
}

}  // namespace zentho
