// The avsrc_h264 module: the 34 exports over bare .h264 recordings, logging
// as "avsrc_asf" like the other recorders' module. It writes nothing.
#include "foundation/helpers/log_profile.h"
#include "plugins/common/export_layer.h"
#include "plugins/common/recording_families.h"
#include "plugins/common/no_writer.h"
#include "plugins/h264/avsrc_h264.h"
#include "plugins/h264/file_search_h264.h"

CORVANE_MODULE_LOG_PROFILE(*FamilyOfModule("avsrc_h264").log)

ZIDERO_MODULE(CFileSearchH264, CreateNoWriter, kH264WaterMarkTag)
