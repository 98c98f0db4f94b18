// The position of a playback session: anchored at each command and moved on
// by the time source at a factor 2^rate, forward or backward, clamped to
// [0, duration]. Not locked: the session's lock guards it.
#pragma once

#include <cstdint>

namespace zentho {

class PlayClock {
public:
    static constexpr int kMinRate = -8;
    static constexpr int kMaxRate = 8;

    explicit PlayClock(int64_t durationUs);

    int64_t DurationUs() const { return durationUs_; }
    int64_t PositionUs(int64_t nowUs) const;

    bool Running() const { return running_; }
    bool Reverse() const { return reverse_; }
    int Rate() const { return rate_; }

    // Each re-anchors at the position of `nowUs`.
    void SeekTo(int64_t nowUs, int64_t positionUs);  // clamped
    void SetRunning(int64_t nowUs, bool running);
    void SetReverse(int64_t nowUs, bool reverse);
    void SetRate(int64_t nowUs, int rate);  // clamped to kMinRate..kMaxRate

    // The time-source time at which the position reaches `positionUs` in the
    // current direction: `nowUs` when it has already, TimeSource::kNever when
    // it never will (stopped, behind the direction of play or outside
    // [0, duration]).
    int64_t WhenReaches(int64_t nowUs, int64_t positionUs) const;

private:
    void Anchor(int64_t nowUs);
    // Media time passing in `elapsedUs` of source time, and back.
    int64_t Scaled(int64_t elapsedUs) const;
    int64_t Unscaled(int64_t mediaUs) const;

    int64_t durationUs_;
    int64_t anchorPositionUs_ = 0;
    int64_t anchorTimeUs_ = 0;
    bool running_ = false;
    bool reverse_ = false;
    int rate_ = 0;
};

}  // namespace zentho
