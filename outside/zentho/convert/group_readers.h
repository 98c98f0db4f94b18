// The readers of a channel group, opened together: all or none.
#pragma once

#include <memory>
#include <vector>

#include "outside/zentho/read/channel_reader.h"

namespace zentho {

// Opens channels[i] of paths[i] for every i below `count` (checkKey 1): 0
// all opened into `out`; else the first failing open's status (1, or 2
// protected and no key fits), with nothing kept.
int OpenGroupReaders(LoadedModule& module, const char (*paths)[260], const int* channels, int count,
                     const ZIDERO_KEY* keys, int keyCount, std::vector<std::unique_ptr<ChannelReader>>& out);

}  // namespace zentho
