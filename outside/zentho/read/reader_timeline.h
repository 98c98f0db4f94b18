// The time line of a group of opened readers.
#pragma once

#include <memory>
#include <vector>

#include "outside/zentho/read/channel_reader.h"
#include "outside/zentho/read/group_timeline.h"

namespace zentho {

// The master is the first opened channel that may carry information frames,
// else the first opened one; null entries are channels that did not open.
GroupTimeline TimelineOf(const std::vector<std::unique_ptr<ChannelReader>>& readers);

}  // namespace zentho
