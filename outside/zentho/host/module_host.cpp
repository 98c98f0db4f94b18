/*
 * Opens the modules of a folder and keeps them in two lists: loaded_ owns them in load order,
 * ordered_ holds plain pointers into it, sorted for the checks. The constructor opens every file
 * before it initialises the first module, so a file dropped by LoadModule is never initialised.
 * Find looks through loaded_, and the destructor walks it backwards.
 */
#include "outside/zentho/host/module_host.h"

#include <algorithm>

#include "foundation/helpers/log.h"
#include "outside/zentho/host/module_priority.h"
#include "outside/zentho/host/play_open_param.h"
#include "platform/core/folder_listing.h"

namespace zentho {

namespace {

void LogSkipped(const std::string& name, const char* reason) {
    CLog::Write(CLog::GetInstance(), 2, "module %s skipped: %s", name.c_str(), reason);
}

// The module in the file, or null (logged) when it cannot serve.
std::unique_ptr<LoadedModule> LoadModule(const std::string& folder, const std::string& name) {
    // Tested before the file is opened. The field has 32 bytes with its NUL, so 31 is the longest
    // name; WriteModuleName would cut a longer one.
    if (name.size() > kMaxModuleNameLength) {
        LogSkipped(name, "its name does not fit the open parameters");
        return nullptr;
    }
    auto module = std::make_unique<LoadedModule>();
    module->fileName = name;
    module->library = core::DynamicLibrary::Open(folder + name);
    if (!module->library.IsOpen()) {
        LogSkipped(name, module->library.Error().c_str());
        return nullptr;
    }
    // A non-null answer is the name of the missing export and goes into the log line; null means
    // the module can serve.
    if (const char* missing = ResolveMediaSourceApi(module->library, module->api)) {
        LogSkipped(name, (std::string(missing) + " missing").c_str());
        return nullptr;
    }
    return module;
}

}  // namespace

ModuleHost::ModuleHost(const std::string& folder) {
    const auto entries = core::ListFolder(folder, "avsrc_*.so");
    if (entries) {
        for (const core::FolderEntry& entry : *entries) {
            if (entry.isFolder) continue;
            if (auto module = LoadModule(folder, entry.name)) loaded_.push_back(std::move(module));
        }
    }
    if (loaded_.empty()) CLog::Write(CLog::GetInstance(), 2, "no media-source module in %s", folder.c_str());

    for (const auto& module : loaded_) {
        if (module->api.ZIDERO_Initialize) {
            // The result is only logged: whatever a module answers, it stays in both lists.
            const int result =
                module->Call("ZIDERO_Initialize", 1, [&] { return module->api.ZIDERO_Initialize(); });
            CLog::Write(CLog::GetInstance(), 2, "module %s initialised: %d", module->fileName.c_str(), result);
        }
        ordered_.push_back(module.get());
    }
    // Stems that compare equal keep their load order, as the sort is stable.
    std::stable_sort(ordered_.begin(), ordered_.end(), [](const LoadedModule* a, const LoadedModule* b) {
        return AskedBefore(core::ModuleStem(a->fileName), core::ModuleStem(b->fileName));
    });
}

ModuleHost::~ModuleHost() {
    for (auto module = loaded_.rbegin(); module != loaded_.rend(); ++module) {
        LoadedModule& loaded = **module;
        // Must come before Close, since the function called lies in the library being unloaded.
        if (loaded.api.ZIDERO_UnInitialize)
            loaded.Call("ZIDERO_UnInitialize", 1, [&] { return loaded.api.ZIDERO_UnInitialize(); });
        loaded.library.Close();
    }
}

LoadedModule* ModuleHost::Find(std::string_view name) const {
    if (core::ModuleStem(name).empty()) return nullptr;
    for (const auto& module : loaded_) {
        if (core::SameModule(name, module->fileName)) return module.get();
    }
    return nullptr;
}

}  // namespace zentho
