/*
 * Converts between a module's file name and the fixed name field of an open parameter.
 */
#include "outside/zentho/host/play_open_param.h"

#include <algorithm>
#include <cstring>

namespace zentho {

std::string_view ModuleNameOf(const PlayOpenParam& param) {
    const size_t length = strnlen(param.moduleName, sizeof param.moduleName);
    // strnlen answers 32, the full field, when it meets no NUL.
    if (length == sizeof param.moduleName) return {};
    return std::string_view(param.moduleName, length);
}

void WriteModuleName(PlayOpenParam& param, const std::string& fileName) {
    param = PlayOpenParam{};
    // Copies at most 31 bytes, so the last byte keeps the zero set above and the name stays
    // terminated.
    memcpy(param.moduleName, fileName.data(), std::min(fileName.size(), kMaxModuleNameLength));
}

}  // namespace zentho
