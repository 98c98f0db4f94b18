/*
 * Finds where two lines meet, solving axis-parallel directions directly and others through cross
 * products.
 */
#include "imaging/outline/intersect_lines.h"

#include <cmath>

#include "imaging/outline/point_math.h"

namespace glyphar {

OutlinePoint IntersectLines(OutlinePoint a, OutlinePoint da, OutlinePoint b, OutlinePoint db) {
    const float cross = Cross(da, db);
    if ((da.x == 0 && db.x == 0) || (da.y == 0 && db.y == 0 && da.x != 0) || std::fabs(cross) < 1e-7f) {
        return Midpoint(a, b);
    }
    // The vertical line fixes x; db.x is not 0 here, or the test above would have returned.
    if (da.x == 0) return {a.x, b.y + db.y * (a.x - b.x) / db.x};
    if (da.y == 0) return {b.x + db.x * (a.y - b.y) / db.y, a.y};
    const float t = Cross(b - a, db) / cross;
    return a + t * da;
}

}  // namespace glyphar
