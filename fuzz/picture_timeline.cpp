// A channel's picture times, arbitrary, through the time-line model
// (foundation/picture_timeline): every picture is placed once, a picture
// re-timed never goes back from the one before it, believable times are
// left alone, times with no usable order are placed by the pace, and the
// duration reaches every placed time (held from going back, as playback
// holds them).
//
// Input: one byte, the interval (its low seven bits: 10 ms + 10 ms each)
// and the form: high bit set, raw times, 8 bytes each (little-endian);
// clear, 3 bytes a picture: a form byte and a 16-bit value (on the pace
// with a jitter, late by value × 100 ms, early by value ms, or anywhere).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/picture_timeline/picture_timeline.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

std::vector<uint64_t> TimesOf(const uint8_t* data, size_t size, int64_t intervalUs, bool raw) {
    std::vector<uint64_t> times;
    if (raw) {
        for (size_t at = 0; at + 8 <= size; at += 8) {
            uint64_t pts = 0;
            std::memcpy(&pts, data + at, 8);
            times.push_back(pts);
        }
        return times;
    }
    const uint64_t startUs = 5'000'000'000;  // room to go early
    for (size_t at = 0, i = 0; at + 3 <= size; at += 3, ++i) {
        const uint16_t value = static_cast<uint16_t>(data[at + 1] | data[at + 2] << 8);
        const uint64_t onPace = startUs + i * static_cast<uint64_t>(intervalUs);
        switch (data[at] % 4) {
            case 0: times.push_back(onPace + value % 5000); break;
            case 1: times.push_back(onPace + uint64_t{value} * 100'000); break;
            case 2: times.push_back(onPace - uint64_t{value} * 1000); break;
            default: times.push_back(uint64_t{value} << 24); break;
        }
    }
    return times;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int64_t intervalUs = 10'000 * (1 + (data[0] & 0x7f));
    const std::vector<uint64_t> pts = TimesOf(data + 1, size - 1, intervalUs, (data[0] & 0x80) != 0);
    const std::vector<uint64_t> placed = picturetimeline::PlaceAll(pts, intervalUs);

    Require(placed.size() == pts.size());
    if (pts.empty()) return 0;
    Require(picturetimeline::PlaceAll(pts, intervalUs) == placed);

    const size_t judged = std::min(picturetimeline::kPicturesJudged, pts.size());
    if (!picturetimeline::OrderUsable(std::vector<uint64_t>(pts.begin(), pts.begin() + judged), intervalUs)) {
        for (size_t i = 0; i < placed.size(); ++i) Require(placed[i] == pts[0] + i * static_cast<uint64_t>(intervalUs));
    } else {
        bool believable = true;
        for (size_t i = 1; i < pts.size(); ++i)
            believable = believable && !picturetimeline::FarOutOfLine(pts[i], pts[i - 1], 1, intervalUs);
        if (believable && pts.size() >= 3 &&
            !picturetimeline::FarOutOfLine(pts[0], pts[1], -1, intervalUs))
            Require(placed == pts);
        for (size_t i = 1; i < placed.size(); ++i)
            if (placed[i] != pts[i]) Require(placed[i] >= placed[i - 1]);
    }

    const auto span = picturetimeline::PlacedSpanOf(pts, pts, intervalUs, pts.size());
    Require(span.has_value());
    Require(span->first == placed.front());
    uint64_t held = placed.front();
    for (const uint64_t time : placed) {
        held = std::max(held, time);
        Require(held - span->first <= span->DurationUs());
    }
    return 0;
}
