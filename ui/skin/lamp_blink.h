// When an input lamp blinks. With blinking enabled, turning on starts the
// blink; the lamp keeps blinking while on and, once off, until at least
// 2000 ms have passed since it turned on. Times are tick counts in
// milliseconds; differences are unsigned, so a wrapping counter is fine.
//
//   event                 condition                       -> blinking, phase
//   on  (enabled)                                         -> true, true; start = now
//   off (enabled)         now - start > 2000              -> false, false
//   off (enabled)         otherwise                       -> unchanged
//   tick                                                  -> phase inverted
//   tick                  off and now - start > 2000      -> blinking false
#pragma once

#include "platform/core/win_types.h"

class LampBlink {
public:
    static constexpr DWORD kMinimumBlinkMs = 2000;

    // Takes effect at the next state change.
    void SetBlinkEnabled(bool enabled) { enabled_ = enabled; }
    bool BlinkEnabled() const { return enabled_; }

    // False, and nothing changes, when the state is the one held.
    bool SetState(bool on, DWORD now);
    void Tick(DWORD now);

    bool State() const { return on_; }
    // The blink timer should run.
    bool Blinking() const { return blinking_; }
    bool Phase() const { return phase_; }
    // Whether the lamp shows its on picture now.
    bool ShowsOn() const { return enabled_ ? blinking_ && phase_ : on_; }

private:
    bool on_ = false;
    bool enabled_ = false;
    bool phase_ = false;
    bool blinking_ = false;
    DWORD start_ = 0;
};
