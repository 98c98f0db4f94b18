/*
 * Computes the position on demand from an anchor, a pair of position and source time, so nothing
 * has to tick. Changes of running, direction and rate anchor first and then switch; a seek sets
 * the anchor outright.
 */
#include "outside/zentho/play/play_clock.h"

#include <algorithm>

#include "outside/zentho/play/time_source.h"

namespace zentho {

PlayClock::PlayClock(int64_t durationUs) : durationUs_(std::max<int64_t>(durationUs, 0)) {}

int64_t PlayClock::Scaled(int64_t elapsedUs) const {
    // A shift by a negative count is undefined, hence the two branches: 1000 us become 4000 at
    // rate 2 and 250 at rate -2.
    return rate_ >= 0 ? elapsedUs << rate_ : elapsedUs >> -rate_;
}

// Rounds up, so the position has really been reached then: 5 us at rate 1 give 3 us, in which 6
// pass.
int64_t PlayClock::Unscaled(int64_t mediaUs) const {
    if (rate_ <= 0) return mediaUs << -rate_;
    const int64_t factor = int64_t{1} << rate_;
    return (mediaUs + factor - 1) / factor;  // the first moment it has passed
}

int64_t PlayClock::PositionUs(int64_t nowUs) const {
    if (!running_) return anchorPositionUs_;
    const int64_t moved = Scaled(std::max<int64_t>(nowUs - anchorTimeUs_, 0));
    const int64_t position = reverse_ ? anchorPositionUs_ - moved : anchorPositionUs_ + moved;
    return std::clamp<int64_t>(position, 0, durationUs_);
}

void PlayClock::Anchor(int64_t nowUs) {
    // Must run before a setter changes its field, or the time already elapsed would be counted by
    // the new rule and the position would jump.
    anchorPositionUs_ = PositionUs(nowUs);
    anchorTimeUs_ = nowUs;
}

void PlayClock::SeekTo(int64_t nowUs, int64_t positionUs) {
    anchorPositionUs_ = std::clamp<int64_t>(positionUs, 0, durationUs_);
    anchorTimeUs_ = nowUs;
}

void PlayClock::SetRunning(int64_t nowUs, bool running) {
    Anchor(nowUs);
    running_ = running;
}

void PlayClock::SetReverse(int64_t nowUs, bool reverse) {
    Anchor(nowUs);
    reverse_ = reverse;
}

void PlayClock::SetRate(int64_t nowUs, int rate) {
    Anchor(nowUs);
    rate_ = std::clamp(rate, kMinRate, kMaxRate);
}

int64_t PlayClock::WhenReaches(int64_t nowUs, int64_t positionUs) const {
    const int64_t current = PositionUs(nowUs);
    if (reverse_ ? current <= positionUs : current >= positionUs) return nowUs;
    if (!running_ || positionUs < 0 || positionUs > durationUs_) return TimeSource::kNever;
    // Measured from the anchor, not from the current position, because the result is added to the
    // anchor's time.
    const int64_t distance = reverse_ ? anchorPositionUs_ - positionUs : positionUs - anchorPositionUs_;
    return anchorTimeUs_ + Unscaled(distance);
}

}  // namespace zentho
