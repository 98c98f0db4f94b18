#include "outside/zentho/read/picture_times.h"

#include <algorithm>
#include <cstdlib>

namespace zentho {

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
// The gap between two pictures that a conversion keeps by default.
constexpr int64_t kKeptGapUs = 300'000;

bool CameraRate(double rate) { return rate >= kLowestCameraRate && rate <= kHighestCameraRate; }

// The frame at `index` and the sound and information frames after it that
// carry its time, moved to `pts`.
void Retime(std::deque<MediaFrame>& frames, size_t index, uint64_t pts) {
    const uint64_t old = frames[index].pts;
    for (size_t i = index; i < frames.size(); ++i) {
        MediaFrame& frame = frames[i];
        if (i > index && frame.kind == MediaFrame::Kind::Video) break;
        if (frame.pts != old) continue;
        frame.pts = pts;
        if (frame.packet) {
            frame.packet->pts = static_cast<int64_t>(pts);
            frame.packet->dts = frame.packet->pts;
        }
    }
}

// The positions of the pictures in `frames`.
std::vector<size_t> PicturesOf(const std::deque<MediaFrame>& frames) {
    std::vector<size_t> pictures;
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].kind == MediaFrame::Kind::Video) pictures.push_back(i);
    return pictures;
}

}  // namespace

std::optional<double> FrameRateOfTimes(std::vector<uint64_t> pts) {
    std::sort(pts.begin(), pts.end());
    std::vector<uint64_t> distances;
    for (size_t i = 1; i < pts.size(); ++i)
        if (pts[i] != pts[i - 1]) distances.push_back(pts[i] - pts[i - 1]);
    if (distances.empty()) return std::nullopt;
    const auto middle = distances.begin() + static_cast<std::ptrdiff_t>(distances.size() / 2);
    std::nth_element(distances.begin(), middle, distances.end());
    return 1e6 / static_cast<double>(*middle);
}

bool SteadyTimes(std::vector<uint64_t> pts) {
    std::sort(pts.begin(), pts.end());
    std::vector<double> distances;
    for (size_t i = 1; i < pts.size(); ++i)
        if (pts[i] != pts[i - 1]) distances.push_back(static_cast<double>(pts[i] - pts[i - 1]));
    if (distances.empty()) return false;
    std::vector<double> sorted = distances;
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    return std::all_of(distances.begin(), distances.end(),
                       [&](double distance) { return std::abs(distance - *middle) <= kSteadySpread * *middle; });
}

double TrustedFrameRate(double told, std::optional<double> measured, bool steady) {
    if (measured && !CameraRate(*measured)) measured.reset();
    const double tolerance = steady ? kSteadyRateTolerance : kRateTolerance;
    if (CameraRate(told) && (!measured || std::abs(*measured - told) <= tolerance * told)) return told;
    return measured ? *measured : kDefaultFrameRate;
}

bool FarOutOfLine(uint64_t pts, uint64_t lastPts, int steps, int64_t intervalUs) {
    const int64_t offPaceUs = static_cast<int64_t>(pts - lastPts) - steps * intervalUs;
    return std::llabs(offPaceUs) > std::max(kKeptGapUs, 3 * intervalUs);
}

bool BringIntoLine(std::deque<MediaFrame>& frames, uint64_t lastPts, int64_t intervalUs, bool ended) {
    const std::vector<size_t> pictures = PicturesOf(frames);
    if (pictures.empty() || pictures.front() != 0) return false;
    for (size_t k = 1; k < pictures.size(); ++k) {
        const uint64_t anchor = frames[pictures[k]].pts;
        const int steps = static_cast<int>(k) + 1;
        if (FarOutOfLine(anchor, lastPts, steps, intervalUs)) continue;
        // Every picture before the one back in line strays: they share the
        // distance to it evenly.
        const int64_t spanUs = static_cast<int64_t>(anchor - lastPts);
        for (size_t m = 0; m < k; ++m)
            Retime(frames, pictures[m], lastPts + static_cast<uint64_t>(spanUs * static_cast<int64_t>(m + 1) / steps));
        return true;
    }
    if (pictures.size() != 1 || !ended) return false;
    Retime(frames, 0, lastPts + static_cast<uint64_t>(intervalUs));
    return true;
}

bool BringFirstIntoLine(std::deque<MediaFrame>& frames, int64_t intervalUs) {
    const std::vector<size_t> pictures = PicturesOf(frames);
    if (pictures.size() < 3 || pictures.front() != 0) return false;
    const uint64_t second = frames[pictures[1]].pts;
    if (FarOutOfLine(frames[pictures[2]].pts, second, 1, intervalUs) ||
        !FarOutOfLine(frames[0].pts, second, -1, intervalUs))
        return false;
    Retime(frames, 0, second - static_cast<uint64_t>(intervalUs));
    return true;
}

}  // namespace zentho
