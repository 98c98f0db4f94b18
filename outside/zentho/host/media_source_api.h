// The entry points of one media-source module, one pointer per export of the
// shared export list, looked up by name.
#pragma once

#include "platform/core/dynamic_library.h"
#include "media_source/zidero.h"

namespace zentho {

struct MediaSourceApi {
#define ZENTHO_API_POINTER(result, name, parameters, arguments) result(*name) parameters = nullptr;
    ZIDERO_EXPORTS(ZENTHO_API_POINTER)
#undef ZENTHO_API_POINTER
};

// Looks up every export of the list; a missing optional one stays null.
// Returns the name of the first missing required export (ZIDERO_CheckFileName,
// ZIDERO_FEOpenFile, ZIDERO_FECloseFile, ZIDERO_FEReadFrame,
// ZIDERO_FEGetFileInfo), or null when the module has all of them.
const char* ResolveMediaSourceApi(const core::DynamicLibrary& library, MediaSourceApi& api);

}  // namespace zentho
