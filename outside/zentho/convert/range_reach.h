// Whether a conversion read the pictures of its range that the engine can
// read: one whose reading stopped more than a second short of them (a reader
// ending early on damage) is not whole, and is reported as failed with the
// time it reached.
#pragma once

#include <cstdint>

#include "outside/zentho/read/channel_reader.h"
#include "outside/zentho/read/group_timeline.h"

namespace zentho {

// How far before the pictures that can be read an output may stop and still
// count as whole.
inline constexpr int64_t kMostShortOfEndUs = 1'000'000;

// True when the pictures written from the channel at `position` cover the
// group time line up to `reachedUs`, no more than kMostShortOfEndUs before
// `endUs` or before the picture the reader finds at the key frame at or
// before `endUs` (the seek leaves it there). Otherwise logs, naming the job (`what`), the
// time reached and the picture beyond it, and false.
bool ReachedEnd(ChannelReader& reader, const GroupTimeline& timeline, int position, int64_t reachedUs,
                int64_t endUs, const char* what);

}  // namespace zentho
