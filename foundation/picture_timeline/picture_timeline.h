// The steps of a channel's picture time line, on bare times: the engine's
// reader (outside/zentho/read/picture_times.h, where the table of cases
// stands) and the modules' durations take them from here, so both place a
// picture where the other does. Times are µs, in the reader's own base.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace picturetimeline {

// What a channel's pictures are taken to come at when nothing tells.
inline constexpr double kDefaultFrameRate = 25;
// The gap between two pictures that a conversion keeps by default: a
// picture further off the pace than this (and three intervals) strays.
inline constexpr int64_t kKeptGapUs = 300'000;
// How many pictures after a stray one are looked at for the pace again.
inline constexpr size_t kPicturesLookedAhead = 200;
// How many pictures at a file's end, off the pace with none back on it,
// take the pace rather than stand as a gap.
inline constexpr size_t kLongestStrayTail = 25;
// How many pictures after the first (of a file or after a seek) it is
// weighed against.
inline constexpr size_t kPicturesFirstWeighed = 8;
// How many of the first pictures are weighed for a usable order.
inline constexpr size_t kPicturesJudged = 25;

// True when `pts` is further from where the pace puts the picture `steps`
// after the one at `lastPts` than kKeptGapUs and three frame intervals.
bool FarOutOfLine(uint64_t pts, uint64_t lastPts, int steps, int64_t intervalUs);

// `ahead` (the coming pictures' times in file order) starts with one far out
// of line with the last picture placed, at `lastPts`. The number of pictures
// of the run it starts that take the pace, with their times in `placed`:
// the run ends at the first later picture back on the old pace that jumps
// back to it from the picture before (a clock change that crosses the old
// line runs on smoothly and is no return), and the run shares the distance
// to it evenly; when the file ends (`ended`) within kLongestStrayTail
// pictures with none back, they take one interval each. 0: the pictures
// after it keep its time line (a real gap or clock change), or more must be
// read to tell.
size_t PlaceStrayRun(std::span<const uint64_t> ahead, uint64_t lastPts, int64_t intervalUs, bool ended,
                     std::vector<uint64_t>& placed);

// `ahead` starts with the first picture (of the file or after a seek). It
// stands when the next picture keeps the pace with it. Otherwise each of
// the (up to kPicturesFirstWeighed) pictures after puts it on a line by the
// pace; the earliest line a third of them keep (two at least) places it,
// when it is far from it.
std::optional<uint64_t> PlaceFirst(std::span<const uint64_t> ahead, int64_t intervalUs);

// True when the first pictures' times (file order) carry an order: at least
// a third of the pictures come after the one before, or the one two before,
// by no more than a far step. Pictures stored out of display order pass; times running backwards,
// standing still, scattered or jumping to and fro each picture do not.
bool OrderUsable(std::span<const uint64_t> first, int64_t intervalUs);

// Every picture of `pts` (a whole channel from its first picture, file
// order) placed as the reader hands them out.
std::vector<uint64_t> PlaceAll(std::span<const uint64_t> pts, int64_t intervalUs);

// The placed first and last time of a channel whose first pictures are
// `head` and last pictures `tail` (file order; the same pictures when the
// file is short), for a duration: last − first. Times with no usable order
// are placed by the pace: the span is then that of `pictures` (the count,
// when known). None without pictures, or placed by the pace uncounted.
struct PlacedSpan {
    uint64_t first = 0;
    uint64_t last = 0;
    uint64_t DurationUs() const { return last > first ? last - first : 0; }
};
std::optional<PlacedSpan> PlacedSpanOf(std::span<const uint64_t> head, std::span<const uint64_t> tail,
                                       int64_t intervalUs, std::optional<size_t> pictures = std::nullopt);

// The rate the times of a run of pictures show (the median distance of
// their sorted times); none when fewer than two distinct times.
std::optional<double> MeasuredRate(std::span<const uint64_t> pts);

// The pace of a channel whose header tells `toldRate` (0: nothing) and
// whose first pictures are `head`: the told rate when a camera records it
// and the times bear it out (within a quarter; within 2 % when they are
// steady, every distance within a tenth of their median) or carry no
// usable order;
// else the rate the times show when a camera records it; else 25.
double PaceRate(double toldRate, std::span<const uint64_t> head);
inline int64_t IntervalOfRate(double rate) { return static_cast<int64_t>(1e6 / rate + 0.5); }

}  // namespace picturetimeline
