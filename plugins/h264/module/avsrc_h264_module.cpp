// The avsrc_h264 module: the 34 exports over bare .h264 recordings, logging
// as "avsrc_asf" like the other recorders' module. It writes nothing.
#include "foundation/helpers/log_profile.h"
#include "media_source/export_layer.h"
#include "media_source/recording_families.h"
#include "media_source/no_writer.h"
#include "plugins/h264/avsrc_h264.h"
#include "plugins/h264/file_search_h264.h"

CORVANE_MODULE_LOG_PROFILE(*FamilyOfModule("avsrc_h264").log)

ZIDERO_MODULE(CFileSearchH264, CreateNoWriter, kH264WaterMarkTag)
