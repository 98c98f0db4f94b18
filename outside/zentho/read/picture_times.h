// The time line of a channel: where each picture is placed. One model, used
// by playback, seeking, every conversion path (all read through
// ChannelReader) and every duration (the modules take the same steps from
// foundation/picture_timeline/picture_timeline.h for the lengths they tell):
//
//   case                                           placed at
//   ---------------------------------------------  ------------------------------------------
//   near the pace after the last placed picture    its own time (near: within 0.3 s and three
//   (B-picture reordering, jitter)                 intervals of where the pace puts it)
//   a run of pictures far off the pace, of any     the pace: the run shares the distance to
//   length the look-ahead holds (200 pictures),    that picture evenly (late, early, random
//   followed by a picture back on the old pace     offsets alike)
//   that jumps back to it
//   a jump the pictures after it keep (a real      their own times: the gap stays
//   gap; a clock set back, crossing the old line
//   smoothly, is no return)
//   a run far off the pace that the file ends      one interval after another
//   within 25 pictures of, none back on the pace
//   a first picture (of the file or after a        one interval before the second
//   seek) far out of line with the two after it,
//   which keep the pace
//   times with no usable order (of the first 25    the pace in file order from the first
//   pictures, fewer than a third step forward by   picture's time; the log says so once
//   less than a far step: backwards, all equal,
//   scattered, to and fro)
//   the pace                                       the header's rate when a camera could
//                                                  record it and the times bear it out (within
//                                                  2 % when they are steady, else a quarter),
//                                                  else the measured one, else 25 a second
//   a seek to a time                               the key picture whose placed time is at or
//                                                  before it, whatever its own stamp
//   a duration                                     first placed to last placed picture, plus
//                                                  one interval; a file cut short: that of
//                                                  what can be read
//
// The sound and information frames stamped with a re-timed picture's time
// go with it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "foundation/picture_timeline/picture_timeline.h"
#include "outside/zentho/read/channel_reader.h"

namespace zentho {

using picturetimeline::FarOutOfLine;
using picturetimeline::kDefaultFrameRate;
using picturetimeline::kPicturesJudged;
using picturetimeline::kPicturesLookedAhead;

// `frames` (read ahead, in file order) starts with a picture far out of line
// with the last picture handed out, at `lastPts`: the run it starts is
// placed (picturetimeline::PlaceStrayRun) and re-timed, with the frames
// stamped with each picture's time. False when nothing is changed.
bool BringIntoLine(std::deque<MediaFrame>& frames, uint64_t lastPts, int64_t intervalUs, bool ended);

// `frames` starts with the first picture (of the file or since a seek), with
// no picture before it to go by: placed by picturetimeline::PlaceFirst.
// False when nothing is changed.
bool BringFirstIntoLine(std::deque<MediaFrame>& frames, int64_t intervalUs);

// The picture at `index` of `frames`, and the sound and information frames
// after it stamped with its time, moved to `pts`.
void Retime(std::deque<MediaFrame>& frames, size_t index, uint64_t pts);

// The times of the pictures in `frames`, file order.
std::vector<uint64_t> PictureTimesOf(const std::deque<MediaFrame>& frames);

}  // namespace zentho
