// The avsrc_disk module: the 34 exports over recorder disk sets read through
// libDiskvale.so. It writes no log. Many exports answer alike with or without
// a handle: the disk's readers carry no terminal texts, input names, header,
// GPS flag or sound format of their own.
#include "foundation/helpers/log_profile.h"
#include "media_source/export_layer.h"
#include "media_source/recording_families.h"
#include "plugins/disk/avsrc_disk.h"
#include "plugins/disk/disk_writer.h"
#include "plugins/disk/file_search_disk.h"

CORVANE_MODULE_LOG_PROFILE(*FamilyOfModule("avsrc_disk").log)

namespace diskcalls {

using namespace ::zidero::exports;

CFileSearchDISK& DiskSearch() { return static_cast<CFileSearchDISK&>(zidero::ModuleSearch()); }

int ZIDERO_Initialize() { return 0; }
int ZIDERO_UnInitialize() { return 0; }
int ZIDERO_SearchMatchFile(const char*, void*, ZIDERO_GROUP_CALLBACK) { return 0; }
int ZIDERO_FEGetIOName(void*, ZIDERO_IO_NAME*) { return 0; }
int ZIDERO_FEGetTerminalInfo(void*, ZIDERO_TERMINAL_INFO*) { return 0; }
int ZIDERO_FEGetVideoHead(void*, const uint8_t**, uint32_t*) { return 0; }
int ZIDERO_HasGPS(void*) { return 0; }

// Virtual names have avsrc_multi's shape: this module, first in the
// engine's order, answers "not mine" for every name and leaves them to it.
int ZIDERO_CheckFileName(const char*) { return 1; }
int ZIDERO_CheckFile(const char*, const ZIDERO_KEY*, int, int, ZIDERO_TERMINAL_INFO*, ZIDERO_IO_NAME*) { return 1; }
int ZIDERO_GetWaterMarkKeyUser(void*, char*, char*) { return 1; }

// Key frames of a disk carry no mark.
int ZIDERO_HasWaterMark(void*) { return 9; }
// The engine keeps its zeroed outputs; the audio parameters decide.
int ZIDERO_FEGetWaveFormat(void*, ZIDERO_WAVE_FORMAT*, int*, int*, int*) { return 8; }

int ZIDERO_CheckFolder(const char* folder, const ZIDERO_KEY*, int, int, ZIDERO_TERMINAL_INFO*, ZIDERO_IO_NAME*) {
    return DiskSearch().CheckFolder(folder);
}
int ZIDERO_SearchDay(const char* folder, void* user, ZIDERO_DAY_CALLBACK callback) {
    return DiskSearch().SearchDay(folder, user, callback);
}

}  // namespace diskcalls

ZIDERO_MODULE_WITH_CALLS(CFileSearchDISK, CreateDiskWriter, kDiskWaterMarkTag, ::zidero::kNoModuleHooks,
                         ::zidero::kNoTracedExports, diskcalls)
