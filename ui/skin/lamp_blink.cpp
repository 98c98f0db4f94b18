/*
 * Has no clock or timer of its own: the caller passes in the tick count and drives Tick.
 */
#include "ui/skin/lamp_blink.h"

bool LampBlink::SetState(bool on, DWORD now) {
    if (on == on_) return false;
    on_ = on;
    if (!enabled_) return true;
    if (on) {
        blinking_ = true;
        phase_ = true;
        start_ = now;
    } else if (DWORD(now - start_) > kMinimumBlinkMs) {
        blinking_ = false;
        phase_ = false;
    }
    return true;
}

void LampBlink::Tick(DWORD now) {
    phase_ = !phase_;
    // Ends a blink that an early off left running: on at 1000, off at 1500, stopped by the first
    // tick after 3000.
    if (!on_ && DWORD(now - start_) > kMinimumBlinkMs) blinking_ = false;
}
