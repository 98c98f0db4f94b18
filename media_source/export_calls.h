// What each export does, over the module's search object, readers and
// writers; export_layer.h wraps these into the module's extern "C" exports.
// Same names and parameters as the exports, so the one list expands both.
#pragma once

#include "media_source/file_write.h"
#include "media_source/rec_search.h"
#include "media_source/zidero.h"

namespace zidero {

// Each module defines these three (ZIDERO_MODULE does).
// The module's one search object.
CRecSearch& ModuleSearch();
// A new writer for the path's kind of file, not yet opened; null when the
// module writes no such file.
CFileWrite* CreateModuleWriter(const char* path);
// The module's three-character watermark tag.
const char* ModuleWaterMarkTag();

// What a module does before ZIDERO_Initialize and ZIDERO_UnInitialize give
// their result; null hooks give 0.
struct ModuleHooks {
    int (*initialize)();
    int (*uninitialize)();
};
inline constexpr ModuleHooks kNoModuleHooks{nullptr, nullptr};
const ModuleHooks& ModuleExportHooks();

namespace exports {

#define ZIDERO_DECLARE_CALL(result, name, parameters, arguments) result name parameters;
ZIDERO_EXPORTS(ZIDERO_DECLARE_CALL)
#undef ZIDERO_DECLARE_CALL

}  // namespace exports
}  // namespace zidero
