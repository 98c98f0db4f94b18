/*
 * Compares StableSortByKey with std::stable_sort on the same numbered keys. Numbered gives each
 * key its input position, so ExpectSame notices equal keys that changed places as well as wrong
 * key order.
 */
#include "foundation/stable_key_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

namespace {

std::vector<KeyedIndex> Numbered(const std::vector<int64_t>& keys) {
    std::vector<KeyedIndex> items;
    for (size_t i = 0; i < keys.size(); ++i) items.push_back({keys[i], uint32_t(i)});
    return items;
}

// Takes a copy and compares keys alone, so ties are left to the stability of std::stable_sort.
std::vector<KeyedIndex> ByComparison(std::vector<KeyedIndex> items) {
    std::stable_sort(items.begin(), items.end(), [](const KeyedIndex& a, const KeyedIndex& b) { return a.key < b.key; });
    return items;
}

void ExpectSame(const std::vector<KeyedIndex>& actual, const std::vector<KeyedIndex>& expected) {
    // The assertion leaves this helper on unequal sizes, before the loop could index past the
    // shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].key, expected[i].key) << i;
        EXPECT_EQ(actual[i].index, expected[i].index) << i;
    }
}

}  // namespace

TEST(StableKeySortTest, OrdersAsAStableComparisonSortAcrossTheWholeKeyRange) {
    constexpr int64_t kLow = std::numeric_limits<int64_t>::min();
    constexpr int64_t kHigh = std::numeric_limits<int64_t>::max();
    // The fourth row must come out with indexes 7, 1, 4, 3, 0, 2, 6, 5. The last row has both ends
    // of the range, whose difference does not fit int64_t.
    const std::vector<std::vector<int64_t>> cases = {
        {},
        {7},
        {5, 5, 5, 5},
        {3, -1, 3, 0, -1, 2048, 2047, -2049},
        {kHigh, kLow, 0, kHigh, kLow, -1, 1},
    };
    for (const std::vector<int64_t>& keys : cases) {
        std::vector<KeyedIndex> items = Numbered(keys);
        StableSortByKey(items);
        ExpectSame(items, ByComparison(Numbered(keys)));
    }
}

TEST(StableKeySortTest, ManyRandomTimesWithRepeatsKeepTheirFoundOrderWithinASecond) {
    std::mt19937 random(7);
    std::vector<int64_t> keys(50000);
    // 50000 keys from 40000 values guarantee repeats. The test name means order among equal
    // seconds; no running time is measured.
    for (int64_t& key : keys) key = 1457000000 + int64_t(random() % 40000);
    std::vector<KeyedIndex> items = Numbered(keys);
    StableSortByKey(items);
    ExpectSame(items, ByComparison(Numbered(keys)));
}
