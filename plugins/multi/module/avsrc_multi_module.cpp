// The avsrc_multi module: the 34 exports over the recorders' .264, WAV and
// (later) AVI files, logging as "avsrc_asf".
#include "foundation/helpers/log_profile.h"
#include "media_source/export_layer.h"
#include "media_source/recording_families.h"
#include "plugins/multi/avsrc_multi.h"
#include "plugins/multi/file_search_qel.h"
#include "plugins/multi/multi_writer.h"

CORVANE_MODULE_LOG_PROFILE(*FamilyOfModule("avsrc_multi").log)

ZIDERO_MODULE(CFileSearchQEL, CreateMultiWriter, kMultiWaterMarkTag)
