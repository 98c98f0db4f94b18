#include "foundation/picture_timeline/picture_timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace picturetimeline {

namespace {

constexpr double kLowestCameraRate = 1;
constexpr double kHighestCameraRate = 250;
// How far a told rate may be from the measured one and still be believed.
constexpr double kRateTolerance = 0.25;
// The same against steady times: the rounding of millisecond times, not a
// flipped low bit (24, 27 or 29 for 25).
constexpr double kSteadyRateTolerance = 0.02;
// How far each distance of steady times lies from their median.
constexpr double kSteadySpread = 0.1;

int64_t FarUs(int64_t intervalUs) { return std::max(kKeptGapUs, 3 * intervalUs); }

// The distances between the sorted distinct times.
std::vector<uint64_t> DistancesOf(std::span<const uint64_t> pts) {
    std::vector<uint64_t> sorted(pts.begin(), pts.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<uint64_t> distances;
    for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i] != sorted[i - 1]) distances.push_back(sorted[i] - sorted[i - 1]);
    return distances;
}

uint64_t MedianOf(std::vector<uint64_t> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The rate of the median distance; none without distances.
std::optional<double> RateOf(const std::vector<uint64_t>& distances) {
    if (distances.empty()) return std::nullopt;
    return 1e6 / static_cast<double>(MedianOf(distances));
}

// True when every distance lies within kSteadySpread of their median.
bool Steady(const std::vector<uint64_t>& distances) {
    if (distances.empty()) return false;
    const double median = static_cast<double>(MedianOf(distances));
    return std::all_of(distances.begin(), distances.end(), [&](uint64_t distance) {
        return std::abs(static_cast<double>(distance) - median) <= kSteadySpread * median;
    });
}

}  // namespace

bool FarOutOfLine(uint64_t pts, uint64_t lastPts, int steps, int64_t intervalUs) {
    const int64_t offPaceUs = static_cast<int64_t>(pts - lastPts) - steps * intervalUs;
    return std::llabs(offPaceUs) > FarUs(intervalUs);
}

size_t PlaceStrayRun(std::span<const uint64_t> ahead, uint64_t lastPts, int64_t intervalUs, bool ended,
                     std::vector<uint64_t>& placed) {
    placed.clear();
    if (ahead.empty()) return 0;
    for (size_t k = 1; k < ahead.size(); ++k) {
        const uint64_t anchor = ahead[k];
        const int steps = static_cast<int>(k) + 1;
        if (FarOutOfLine(anchor, lastPts, steps, intervalUs) || anchor <= lastPts) continue;
        // Back on the old pace, but reached smoothly from the picture before:
        // the pictures since keep a line of their own that crosses the old
        // one (a clock set back), not a stray run.
        if (!FarOutOfLine(anchor, ahead[k - 1], 1, intervalUs)) continue;
        const int64_t spanUs = static_cast<int64_t>(anchor - lastPts);
        for (size_t m = 0; m < k; ++m)
            placed.push_back(lastPts + static_cast<uint64_t>(spanUs * static_cast<int64_t>(m + 1) / steps));
        return k;
    }
    if (!ended || ahead.size() > kLongestStrayTail) return 0;
    for (size_t m = 0; m < ahead.size(); ++m)
        placed.push_back(lastPts + static_cast<uint64_t>(intervalUs * static_cast<int64_t>(m + 1)));
    return ahead.size();
}

std::optional<uint64_t> PlaceFirst(std::span<const uint64_t> ahead, int64_t intervalUs) {
    if (ahead.size() < 3) return std::nullopt;
    // The first picture and the one after keep the pace together: it stands.
    if (!FarOutOfLine(ahead[1], ahead[0], 1, intervalUs)) return std::nullopt;
    // Where each picture after puts the first by the pace; the earliest of
    // those lines that a third of the pictures (two at least) keep.
    const size_t count = std::min(ahead.size(), kPicturesFirstWeighed + 1);
    std::vector<uint64_t> lines;
    for (size_t j = 1; j < count; ++j) lines.push_back(ahead[j] - static_cast<uint64_t>(intervalUs) * j);
    const size_t needed = std::max<size_t>(2, count / 3);
    std::optional<uint64_t> placed;
    for (const uint64_t line : lines) {
        size_t support = FarOutOfLine(ahead[0], line, 0, intervalUs) ? 0 : 1;
        for (const uint64_t other : lines) support += FarOutOfLine(other, line, 0, intervalUs) ? 0 : 1;
        if (support >= needed && (!placed || line < *placed)) placed = line;
    }
    if (!placed || !FarOutOfLine(ahead[0], *placed, 0, intervalUs)) return std::nullopt;
    return placed;
}

bool OrderUsable(std::span<const uint64_t> first, int64_t intervalUs) {
    if (first.size() < 3) return true;
    // A picture keeps an order when it comes a little after the one before
    // it, or after the one two before (every other picture strays).
    const auto forward = [&](uint64_t later, uint64_t earlier) {
        const int64_t stepUs = static_cast<int64_t>(later - earlier);
        return stepUs > 0 && stepUs <= FarUs(intervalUs);
    };
    size_t ordered = 0;
    for (size_t i = 1; i < first.size(); ++i)
        if (forward(first[i], first[i - 1]) || (i >= 2 && forward(first[i], first[i - 2]))) ++ordered;
    return 3 * ordered >= first.size() - 1;
}

std::vector<uint64_t> PlaceAll(std::span<const uint64_t> pts, int64_t intervalUs) {
    std::vector<uint64_t> out(pts.begin(), pts.end());
    const size_t n = out.size();
    if (n == 0) return out;
    if (!OrderUsable(std::span<const uint64_t>(out).first(std::min(kPicturesJudged, n)), intervalUs)) {
        for (size_t i = 1; i < n; ++i) out[i] = out[0] + static_cast<uint64_t>(intervalUs) * i;
        return out;
    }
    std::vector<uint64_t> placed;
    for (size_t i = 0; i < n; ++i) {
        if (i == 0) {
            if (const auto first = PlaceFirst(
                    std::span<const uint64_t>(out).subspan(0, std::min(kPicturesFirstWeighed + 1, n)), intervalUs))
                out[0] = *first;
        } else if (FarOutOfLine(out[i], out[i - 1], 1, intervalUs)) {
            const size_t window = std::min(kPicturesLookedAhead + 1, n - i);
            const size_t run = PlaceStrayRun(std::span<const uint64_t>(out).subspan(i, window), out[i - 1],
                                             intervalUs, i + window == n, placed);
            for (size_t m = 0; m < run; ++m) out[i + m] = placed[m];
        }
    }
    return out;
}

std::optional<PlacedSpan> PlacedSpanOf(std::span<const uint64_t> head, std::span<const uint64_t> tail,
                                       int64_t intervalUs, std::optional<size_t> pictures) {
    if (head.empty() || tail.empty()) return std::nullopt;
    const std::vector<uint64_t> headPlaced = PlaceAll(head, intervalUs);
    PlacedSpan span;
    span.first = headPlaced.front();
    if (!OrderUsable(head.first(std::min(kPicturesJudged, head.size())), intervalUs)) {
        // Placed by the pace: the span is the count of pictures.
        if (!pictures || *pictures == 0) return std::nullopt;
        span.last = span.first + static_cast<uint64_t>(intervalUs) * (*pictures - 1);
        return span;
    }
    // The last picture placed; a tail whose own first picture strays is
    // placed from the pictures after it.
    const std::vector<uint64_t> tailPlaced = PlaceAll(tail, intervalUs);
    span.last = *std::max_element(tailPlaced.begin(), tailPlaced.end());
    return span;
}

std::optional<double> MeasuredRate(std::span<const uint64_t> pts) { return RateOf(DistancesOf(pts)); }

double PaceRate(double toldRate, std::span<const uint64_t> head) {
    const auto camera = [](double rate) { return rate >= kLowestCameraRate && rate <= kHighestCameraRate; };
    // Steady times that differ from the told rate by more than their
    // rounding decide: a flipped low bit in the header stays within a quarter.
    const std::vector<uint64_t> distances = DistancesOf(head);
    const double tolerance = Steady(distances) ? kSteadyRateTolerance : kRateTolerance;
    std::optional<double> measured = RateOf(distances);
    if (measured && !camera(*measured)) measured.reset();
    if (camera(toldRate)) {
        if (!measured || std::abs(*measured - toldRate) <= tolerance * toldRate) return toldRate;
        if (!OrderUsable(head, IntervalOfRate(toldRate))) return toldRate;
    }
    if (!measured) return camera(toldRate) ? toldRate : kDefaultFrameRate;
    // Strays can make the times show another rate: every other picture
    // late doubles the distances between the sorted times. When placing by
    // the measured rate re-times pictures, of the told rate, the measured
    // one and twice it the one whose placed pictures keep it best is taken
    // (the least distance of their steps from its interval; the told one,
    // then the measured one, on a tie).
    const auto retimes = [&](double rate) {
        const std::vector<uint64_t> placed = PlaceAll(head, IntervalOfRate(rate));
        for (size_t i = 0; i < placed.size(); ++i)
            if (placed[i] != head[i]) return true;
        return false;
    };
    if (!retimes(*measured)) return *measured;
    const auto misfit = [&](double rate) {
        const int64_t intervalUs = IntervalOfRate(rate);
        const std::vector<uint64_t> placed = PlaceAll(head, intervalUs);
        int64_t sum = 0;
        for (size_t i = 1; i < placed.size(); ++i)
            sum += std::min<int64_t>(std::llabs(static_cast<int64_t>(placed[i] - placed[i - 1]) - intervalUs),
                                     1'000'000);
        return sum;
    };
    double best = *measured;
    int64_t bestMisfit = misfit(*measured);
    if (camera(2 * *measured))
        if (const int64_t m = misfit(2 * *measured); m < bestMisfit) {
            best = 2 * *measured;
            bestMisfit = m;
        }
    if (camera(toldRate) && misfit(toldRate) <= bestMisfit) best = toldRate;
    return best;
}

}  // namespace picturetimeline
