/*
 * Fills the pointer table by expanding the shared export list, using each entry's name as the
 * symbol to look up. Required exports are tested only afterwards, so optional ones are filled in
 * even on failure.
 */
#include "outside/zentho/host/media_source_api.h"

namespace zentho {

const char* ResolveMediaSourceApi(const core::DynamicLibrary& library, MediaSourceApi& api) {
#define ZENTHO_API_LOOKUP(result, name, parameters, arguments) \
    api.name = reinterpret_cast<result(*) parameters>(library.Symbol(#name));
    ZIDERO_EXPORTS(ZENTHO_API_LOOKUP)
#undef ZENTHO_API_LOOKUP
    if (!api.ZIDERO_CheckFileName) return "ZIDERO_CheckFileName";
    if (!api.ZIDERO_FEOpenFile) return "ZIDERO_FEOpenFile";
    if (!api.ZIDERO_FECloseFile) return "ZIDERO_FECloseFile";
    if (!api.ZIDERO_FEReadFrame) return "ZIDERO_FEReadFrame";
    if (!api.ZIDERO_FEGetFileInfo) return "ZIDERO_FEGetFileInfo";
    return nullptr;
}

}  // namespace zentho
