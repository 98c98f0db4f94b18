// The checks and searches of the C interface: arguments validated, then the
// walk over the process-wide host under its shared lock.
#include "outside/zentho/call_paths.h"
#include "outside/zentho/engine_modules.h"
#include "outside/zentho/base/call_barrier.h"
#include "outside/zentho/host/module_checks.h"
#include "outside/zentho/host/module_searches.h"
#include "outside/zentho/include/avplay.h"

using zentho::Guarded;
using zentho::ModuleHost;

namespace {

// An empty list may come with a null pointer, a positive count needs a real one, and a negative
// count is refused.
bool KeysValid(const ZIDERO_KEY* keys, int keyCount) { return keyCount >= 0 && (keyCount == 0 || keys != nullptr); }

// Lends the module host to `body` and hands back its status. The reference is for use inside
// `body` only, because the lock covers no more than that run.
template <typename Body>
int OnHost(Body body) {
    return zentho::EngineModules::Instance().WithHost(1, body);
}

// A search over a folder, which gets its trailing separator first.
template <typename Callback, typename Search>
int SearchFolder(const char* call, const char* folder, const PlayOpenParam* param, Callback callback,
                 Search search) {
    // A null param or callback, or a folder that FolderWithSeparator turns down, ends in 1 before
    // the host is asked for. `search` can therefore use its folder and block without testing them
    // again.
    return Guarded(nullptr, call, 1, [&] {
        const auto withSeparator = zentho::FolderWithSeparator(folder);
        if (!withSeparator || !param || !callback) return 1;
        // The folder's characters belong to `withSeparator`, so the pointer given to `search` is
        // good only until this call returns.
        return OnHost([&](const ModuleHost& host) { return search(host, withSeparator->c_str(), *param); });
    });
}

}  // namespace

int AVPLAY_CheckFileName(const char* path, PlayOpenParam* param) {
    return Guarded(nullptr, "AVPLAY_CheckFileName", 1, [&] {
        if (!zentho::PathFits(path) || !param) return 1;
        return OnHost([&](const ModuleHost& host) { return zentho::CheckFileName(host, path, *param); });
    });
}

int AVPLAY_CheckFile(const char* path, const ZIDERO_KEY* keys, int keyCount, int checkKey, PlayOpenParam* param,
                     ZIDERO_TERMINAL_INFO* terminal, ZIDERO_IO_NAME* ioNames) {
    return Guarded(nullptr, "AVPLAY_CheckFile", 1, [&] {
        // Only the path, the keys and param are checked; terminal and ioNames go on as given, so a
        // null in either reaches zentho::CheckFile unchanged.
        if (!zentho::PathFits(path) || !KeysValid(keys, keyCount) || !param) return 1;
        return OnHost([&](const ModuleHost& host) {
            return zentho::CheckFile(host, path, keys, keyCount, checkKey, *param, terminal, ioNames);
        });
    });
}

int AVPLAY_CheckFolder(const char* folder, const ZIDERO_KEY* keys, int keyCount, int checkKey,
                       PlayOpenParam* param, ZIDERO_TERMINAL_INFO* terminal, ZIDERO_IO_NAME* ioNames) {
    return Guarded(nullptr, "AVPLAY_CheckFolder", 1, [&] {
        // Takes the place of the PathFits test of the file checks: an empty answer means the
        // folder is refused, and otherwise the extended copy, not the caller's text, is searched.
        const auto withSeparator = zentho::FolderWithSeparator(folder);
        if (!withSeparator || !KeysValid(keys, keyCount) || !param) return 1;
        return OnHost([&](const ModuleHost& host) {
            return zentho::CheckFolder(host, withSeparator->c_str(), keys, keyCount, checkKey, *param, terminal,
                                       ioNames);
        });
    });
}

int AVPLAY_SearchDay(const char* path, const PlayOpenParam* param, void* user, ZIDERO_DAY_CALLBACK callback) {
    // SearchFolder only tests the callback for null; the lambda is what carries `user` and the
    // callback into the search. `user` itself is not inspected, so null is allowed here.
    return SearchFolder("AVPLAY_SearchDay", path, param, callback,
                        [&](const ModuleHost& host, const char* folder, const PlayOpenParam& block) {
                            return zentho::SearchDay(host, folder, block, user, callback);
                        });
}

int AVPLAY_SearchFile(const char* path, const PlayOpenParam* param, void* user, ZIDERO_GROUP_CALLBACK callback) {
    // Takes the same route as the day search but with another callback type, which is why
    // SearchFolder is a template over it.
    return SearchFolder("AVPLAY_SearchFile", path, param, callback,
                        [&](const ModuleHost& host, const char* folder, const PlayOpenParam& block) {
                            return zentho::SearchFile(host, folder, block, user, callback);
                        });
}

int AVPLAY_SearchMatchFile(const char* path, const PlayOpenParam* param, void* user,
                           ZIDERO_GROUP_CALLBACK callback) {
    return Guarded(nullptr, "AVPLAY_SearchMatchFile", 1, [&] {
        // The path names a file, so no separator may be added and the checks are made here instead
        // of in SearchFolder.
        if (!zentho::PathFits(path) || !param || !callback) return 1;
        return OnHost(
            [&](const ModuleHost& host) { return zentho::SearchMatchFile(host, path, *param, user, callback); });
    });
}

int AVPLAY_SearchEvent(const char* folder, const PlayOpenParam* param, void* user, ZIDERO_EVENT_CALLBACK callback) {
    return SearchFolder("AVPLAY_SearchEvent", folder, param, callback,
                        [&](const ModuleHost& host, const char* withSeparator, const PlayOpenParam& block) {
                            // Uses the extended folder that SearchFolder passes in, not the
                            // caller's `folder`, which may lack the separator.
                            return zentho::SearchEvent(host, withSeparator, block, user, callback);
                        });
}
