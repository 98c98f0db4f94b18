// The one rounding rule for "rounded half away from zero": 2.5 -> 3,
// -2.5 -> -3, 2.3 -> 2, 3.0 -> 3. Window placement and the utility library
// both round with it.
#pragma once

#include <cmath>

namespace core {

inline double RoundHalfAway(double value) {
    // std::round rounds halves away from zero whatever the current rounding
    // mode; adding 0.5 first would misround 0.49999999999999994.
    return std::round(value);
}

}  // namespace core
