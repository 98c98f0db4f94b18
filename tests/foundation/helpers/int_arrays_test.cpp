/*
 * Checks an in-place ascending sort and a binary search over sorted integers. The cases cover
 * small tables, the limits of the 32-bit range, counts that leave nothing to do, and inputs of a
 * million values that would expose deep recursion.
 */
#include "foundation/helpers/int_arrays.h"

#include <algorithm>
#include <climits>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(QuickSortIntsTest, SortsAscendingKeepingDuplicatesAndExtremes) {
    struct Case {
        std::vector<int32_t> input;
        std::vector<int32_t> sorted;
    };
    const Case cases[] = {
        {{5, 1, 4, 1, 3}, {1, 1, 3, 4, 5}},
        {{2, 1}, {1, 2}},
        {{INT32_MAX, -1, INT32_MIN, 0}, {INT32_MIN, -1, 0, INT32_MAX}},
        {{7, 7, 7}, {7, 7, 7}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> values = c.input;
        QuickSortInts(values.data(), static_cast<int>(values.size()));
        EXPECT_EQ(values, c.sorted);
    }
}

TEST(QuickSortIntsTest, CountsBelowTwoLeaveTheArrayAlone) {
    std::vector<int32_t> values{3, 2, 1};
    QuickSortInts(values.data(), 1);
    QuickSortInts(values.data(), 0);
    // A negative count must behave like zero and not be converted to a huge unsigned length.
    QuickSortInts(values.data(), -5);
    EXPECT_EQ(values, (std::vector<int32_t>{3, 2, 1}));
}

// A first-element pivot would recurse a million levels deep on these.
TEST(QuickSortIntsTest, AMillionSortedOrReversedValuesDoNotExhaustTheStack) {
    constexpr int kCount = 1000000;
    std::vector<int32_t> ascending(kCount);
    for (int i = 0; i < kCount; ++i) ascending[i] = i;
    std::vector<int32_t> values = ascending;
    QuickSortInts(values.data(), kCount);
    EXPECT_EQ(values, ascending);

    // The values are sorted by now, so reversing them gives a strictly descending input.
    std::reverse(values.begin(), values.end());
    QuickSortInts(values.data(), kCount);
    EXPECT_EQ(values, ascending);
}

TEST(BinarySearchIntsTest, FindsTheIndexOrMinusOne) {
    const std::vector<int32_t> values{1, 3, 7, 9};
    struct Case {
        int32_t value;
        int index;
    };
    const Case cases[] = {{1, 0}, {3, 1}, {7, 2}, {9, 3}, {4, -1}, {0, -1}, {10, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(BinarySearchInts(values.data(), 4, c.value), c.index) << "value " << c.value;

    // The value 1 is in the array, but a count of 0 means that no element may be looked at; with
    // that count even a null pointer is accepted.
    EXPECT_EQ(BinarySearchInts(values.data(), 0, 1), -1);
    EXPECT_EQ(BinarySearchInts(nullptr, 0, 1), -1);
    const std::vector<int32_t> extremes{INT32_MIN, 0, INT32_MAX};
    // Comparing by subtraction would overflow here, since 0 - INT32_MIN does not fit in 32 bits.
    EXPECT_EQ(BinarySearchInts(extremes.data(), 3, INT32_MIN), 0);
    EXPECT_EQ(BinarySearchInts(extremes.data(), 3, INT32_MAX), 2);
}

}  // namespace
