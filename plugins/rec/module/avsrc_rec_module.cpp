// The avsrc_rec module: the nineteen basic exports over the record files
// H*.264, M*.264 and F*.asf, read through the record parser. It logs through
// the older logger profile and traces the exports that search and open.
#include <array>
#include <string_view>

#include "backends/record_parser/include/recolt.h"
#include "foundation/helpers/log.h"
#include "foundation/helpers/log_profile.h"
#include "media_source/export_layer.h"
#include "media_source/recording_families.h"
#include "plugins/rec/file_search_dorn.h"

CORVANE_MODULE_LOG_PROFILE(*FamilyOfModule("avsrc_rec").log)

// The logger outlives the detach, as this family's always did, but not the
// module's image: nothing can log through it once the code is unmapped, so
// the unload closes its file and frees it rather than leaking both.
__attribute__((destructor)) static void CloseRecModuleLog() { CLog::DestroyInstance(); }

namespace {

int StartParser() { return QAN_RP_Init(); }
int EndParser() { return QAN_RP_End(); }

constexpr zidero::ModuleHooks kRecModuleHooks{StartParser, EndParser};

constexpr std::array<std::string_view, 7> kRecTracedExports{
    "ZIDERO_Initialize", "ZIDERO_SearchDay",  "ZIDERO_SearchFile", "ZIDERO_SearchEvent",
    "ZIDERO_CheckFileName", "ZIDERO_CheckFolder", "ZIDERO_FEOpenFile"};

CFileWrite* NoWriter(const char*) { return nullptr; }

}  // namespace

ZIDERO_MODULE_WITH_HOOKS(avsrcrec::CFileSearchDorn, NoWriter, avsrcrec::kRecWaterMarkTag, kRecModuleHooks,
                         kRecTracedExports)
