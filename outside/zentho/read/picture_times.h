// The rules that keep a reader's picture times believable: the frame rate a
// file's header tells is trusted only when a camera could record it and the
// pictures' own times bear it out, and a picture whose time strays far from
// its neighbours' pace (a damaged time stamp) is given that pace, together
// with the frames stamped with its time. ChannelReader applies them.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "outside/zentho/read/channel_reader.h"

namespace zentho {

// What a channel's pictures are taken to come at when nothing tells.
inline constexpr double kDefaultFrameRate = 25;
// How many pictures the rate is measured over, and how many after a stray
// one are looked at to find the pace again.
inline constexpr int kPicturesMeasured = 9;
inline constexpr int kPicturesLookedAhead = 8;

// The rate the times of a run of pictures show (the median distance of
// their sorted times); none when fewer than two distinct times.
std::optional<double> FrameRateOfTimes(std::vector<uint64_t> pts);

// True when every distance between the sorted distinct times lies within a
// tenth of their median: a steady pace.
bool SteadyTimes(std::vector<uint64_t> pts);

// `told` when it lies within what cameras record (1 to 250 pictures a
// second) and agrees with `measured` within a quarter, or within 2 % when
// the times are `steady` (a pace that differs further decides); else
// `measured` when that lies within it; else kDefaultFrameRate.
double TrustedFrameRate(double told, std::optional<double> measured, bool steady = false);

// True when `pts` is further from where the pace puts the picture `steps`
// after the one at `lastPts` than a gap a conversion keeps (0.3 s) and than
// three frame intervals.
bool FarOutOfLine(uint64_t pts, uint64_t lastPts, int steps, int64_t intervalUs);

// `frames` (read ahead, in file order) starts with a picture far out of line
// with the last picture handed out, at `lastPts`. When a later picture in
// `frames` is back in line, the stray pictures before it take its pace; when
// none follows at all (`ended`), the stray one takes the next interval. The
// sound and information frames stamped with a re-timed picture's time go
// with it. False when the pictures after it keep its time line (a real gap
// or clock change): nothing is changed.
bool BringIntoLine(std::deque<MediaFrame>& frames, uint64_t lastPts, int64_t intervalUs, bool ended);

// `frames` (read ahead after a seek) starts with the first picture since,
// with no picture before it to go by. When it is far out of line with the
// two pictures after it, which keep the pace between them, it takes the
// interval before them, with the frames stamped with its time. False when
// nothing is changed.
bool BringFirstIntoLine(std::deque<MediaFrame>& frames, int64_t intervalUs);

}  // namespace zentho
