/*
 * Finds the file and folder of the program or of a chosen loaded module. The program's path comes
 * from /proc and a module's from the dynamic loader; both are resolved by realpath, and the folder
 * is cut from the result. Without a module, the folder comes from core::ProgramFolder instead.
 */
#include "app/x_module_info.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <memory>

#include "platform/core/codec.h"
#include "platform/core/folders.h"

namespace {

std::string ResolvedPath(const char* path) {
    // Given a null buffer, realpath allocates the result with malloc, so it must be released with
    // free.
    std::unique_ptr<char, decltype(&free)> resolved(realpath(path, nullptr), &free);
    return resolved ? std::string(resolved.get()) : std::string();
}

template <typename Text>
Text FolderOf(const Text& file) {
    const size_t slash = file.rfind('/');
    // Keeps the slash: "/opt/app/player" gives "/opt/app/". Text without a slash gives an empty
    // folder.
    return slash == Text::npos ? Text() : file.substr(0, slash + 1);
}

std::wstring Wide(const std::string& utf8) { return core::DecodeText(CP_UTF8, utf8); }

}  // namespace

xModuleInfo& xModuleInfo::Instance() {
    static xModuleInfo instance;
    return instance;
}

void xModuleInfo::SetModule(void* module) {
    module_ = module;
    // Without this, GetFilePathW would go on returning the previous module's path.
    filePath_.clear();
}

std::string xModuleInfo::GetFilePathA() const {
    if (!module_) return ResolvedPath("/proc/self/exe");
    link_map* map = nullptr;
    if (dlinfo(module_, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
    return ResolvedPath(map->l_name);
}

std::wstring xModuleInfo::GetFilePathW() {
    // An empty path is not kept as an answer, so a failed lookup is tried again at the next call.
    if (filePath_.empty()) filePath_ = Wide(GetFilePathA());
    return filePath_;
}

std::string xModuleInfo::GetFolderA() const {
    return module_ ? FolderOf(GetFilePathA()) : core::ProgramFolder();
}

std::wstring xModuleInfo::GetFolder() {
    return module_ ? FolderOf(GetFilePathW()) : Wide(core::ProgramFolder());
}
