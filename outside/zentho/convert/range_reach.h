// Whether a conversion wrote every picture of its range from one channel:
// every picture read that the range holds was written, and reading did not
// stop more than a second short of pictures the reader can still find (a
// reader ending early on damage). Otherwise the job is reported as failed,
// with a log line naming the channel, both counts and the time reached.
#pragma once

#include <cstdint>

#include "outside/zentho/convert/picture_count.h"
#include "outside/zentho/read/channel_reader.h"
#include "outside/zentho/read/group_timeline.h"

namespace zentho {

// How far before the pictures that can be read an output may stop and still
// count as whole.
inline constexpr int64_t kMostShortOfEndUs = 1'000'000;

// True when `count` wrote every picture it read and the last picture written
// (plus one frame interval; the range's start when none was written) lies no
// more than kMostShortOfEndUs before the range's end or before the picture
// the reader finds at the key frame at or before the end (the seek leaves it
// there). Otherwise logs at level 2, naming the job (`what`) and the
// channel at `position`, and false.
bool WholeRange(ChannelReader& reader, const GroupTimeline& timeline, int position, const PictureRange& range,
                const PictureCount& count, const char* what);

}  // namespace zentho
