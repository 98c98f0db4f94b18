// Reading and writing the module name of a PlayOpenParam.
#pragma once

#include <string>
#include <string_view>

#include "outside/zentho/include/avplay.h"

namespace zentho {

// The longest module file name a block holds.
constexpr size_t kMaxModuleNameLength = sizeof(PlayOpenParam::moduleName) - 1;

// The name in bytes 0-31; "" when they hold no terminator.
std::string_view ModuleNameOf(const PlayOpenParam& param);

// The whole block: the name, then zeros. The name must fit.
void WriteModuleName(PlayOpenParam& param, const std::string& fileName);

}  // namespace zentho
