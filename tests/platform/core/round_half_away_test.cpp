/*
 * Checks rounding to the nearest whole number, with ties going away from zero, by comparing each
 * table row for exact equality.
 */
#include "platform/core/round_half_away.h"

#include <gtest/gtest.h>

namespace {

TEST(RoundHalfAwayTest, HalvesGoAwayFromZeroAndNothingElseMoves) {
    struct Case {
        double value;
        double rounded;
    };
    // 1e300 has no fraction and exceeds the range of the built-in integer types.
    const Case cases[] = {
        {2.3, 2.0},   {2.5, 3.0},   {3.0, 3.0},   {1.0, 1.0},   {0.49, 0.0},
        {-2.3, -2.0}, {-2.5, -3.0}, {-0.5, -1.0}, {87.5, 88.0}, {66.67, 67.0},
        // The largest double below one half: adding 0.5 first would give 1.
        {0.49999999999999994, 0.0},
        {2629800000.0, 2629800000.0},
        {1e300, 1e300},
    };
    for (const Case& c : cases) EXPECT_EQ(core::RoundHalfAway(c.value), c.rounded) << c.value;
}

}  // namespace
