/*
 * Splits a half turn into four 45-degree quadratics, measured from the angle at which s lies as
 * seen from e, and adds them to a contour that the caller has already brought to s.
 */
#include "imaging/outline/half_circle.h"

#include <cmath>
#include <numbers>

#include "imaging/outline/point_math.h"

namespace glyphar {

void AppendHalfCircle(CGOutline& builder, OutlinePoint s, OutlinePoint e, float r) {
    // 1 / cos 22.5 degrees: the control point of a 45-degree arc.
    constexpr float kControlReach = 1.0823922f;
    constexpr double kEighth = std::numbers::pi / 8;
    const OutlinePoint m = Midpoint(s, e);
    const double theta = std::atan2(s.y - e.y, s.x - e.x);
    for (int k = 1; k <= 4; ++k) {
        const double a = theta + (2 * k - 1) * kEighth;
        const double b = theta + k * 2 * kEighth;
        const OutlinePoint control = m + (r * kControlReach) * OutlinePoint{float(std::cos(a)), float(std::sin(a))};
        // The last arc ends on e itself, leaving no rounding gap.
        const OutlinePoint end = k == 4 ? e : m + r * OutlinePoint{float(std::cos(b)), float(std::sin(b))};
        builder.QuadTo(control.x, control.y, end.x, end.y);
    }
}

}  // namespace glyphar
