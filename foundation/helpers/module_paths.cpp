/*
 * Asks the dynamic loader and the process table where code was loaded from, then cuts the answer
 * down to a folder or a bare name.
 */
#include "foundation/helpers/module_paths.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/helpers/file_helpers.h"
#include "platform/core/process.h"

namespace {

// The terminator needs a byte as well, so the longest text that fits has MAX_PATH - 1 characters.
bool CopyOut(const std::string& text, char* out) {
    if (text.size() >= static_cast<size_t>(MAX_PATH)) {
        out[0] = '\0';
        return false;
    }
    memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

bool GetModuleDirA(void* module, char* out) {
    if (out == nullptr) return false;
    if (module == nullptr) return CopyOut(GetExeDirA(), out);
    link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) {
        out[0] = '\0';
        return false;
    }
    std::unique_ptr<char, decltype(&free)> file(realpath(map->l_name, nullptr), &free);
    if (!file) {
        out[0] = '\0';
        return false;
    }
    std::string folder = file.get();
    // Cutting after the last '/' keeps the slash: "/opt/a/b.so" becomes "/opt/a/".
    folder.erase(folder.rfind('/') + 1);  // realpath's result is absolute
    return CopyOut(folder, out);
}

const char* GetExeBaseName() {
    static const std::string name = [] {
        std::string file = core::ProcessExeName(getpid());
        const size_t dot = file.rfind('.');
        // Only the last extension goes, so "a.b.exe" gives "a.b".
        if (dot != std::string::npos) file.erase(dot);
        return file;
    }();
    return name.c_str();
}
