// The avsrc_krv module: the 34 exports over .krv recordings read through
// libQuorin, logging as "avsrc_krv". It writes nothing.
#include "foundation/helpers/log_profile.h"
#include "media_source/export_layer.h"
#include "media_source/recording_families.h"
#include "media_source/no_writer.h"
#include "plugins/krv/avsrc_krv.h"
#include "plugins/krv/file_search_krv.h"

CORVANE_MODULE_LOG_PROFILE(*FamilyOfModule("avsrc_krv").log)

ZIDERO_MODULE(CFileSearchKrv, CreateNoWriter, kKrvWaterMarkTag)
