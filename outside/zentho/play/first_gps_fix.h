// The first valid position fix of a recording channel, with a reader of its
// own, never the playing one.
#pragma once

#include <cstdint>
#include <string>

#include "outside/zentho/host/loaded_module.h"
#include "media_source/zidero.h"

namespace zentho {

// Reads `channel` of `path` from `startPts` (the reader's own time base; at
// or before the file's first pts: from its beginning), at most `maxFrames`
// frames of any kind, and copies the GPS block of the first information
// frame at or after `startPts` whose fix is valid. 0 found, 1 not.
int ReadFirstGpsFix(LoadedModule& module, const std::string& path, int channel, const ZIDERO_KEY* keys,
                    int keyCount, uint64_t startPts, int maxFrames, ZIDERO_GPS_INFO& out);

}  // namespace zentho
