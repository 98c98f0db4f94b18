#include "foundation/stable_key_sort.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

constexpr int kRadixBits = 11;
constexpr size_t kBuckets = size_t(1) << kRadixBits;

}  // namespace

void StableSortByKey(std::span<KeyedIndex> items) {
    if (items.size() < 2) return;
    const auto [lowest, highest] = std::minmax_element(
        items.begin(), items.end(), [](const KeyedIndex& a, const KeyedIndex& b) { return a.key < b.key; });
    const uint64_t base = uint64_t(lowest->key);
    const uint64_t spread = uint64_t(highest->key) - base;
    std::vector<KeyedIndex> scratch(items.size());
    std::span<KeyedIndex> from = items, to = scratch;
    // Each pass orders by the next digit of the spread and keeps the order of
    // the earlier passes within a digit, which is what keeps equal keys as
    // they came.
    for (int shift = 0; shift < 64 && (spread >> shift) != 0; shift += kRadixBits) {
        const auto digit = [&](const KeyedIndex& item) { return ((uint64_t(item.key) - base) >> shift) & (kBuckets - 1); };
        std::array<size_t, kBuckets> starts{};
        for (const KeyedIndex& item : from) ++starts[digit(item)];
        size_t next = 0;
        for (size_t& start : starts) next += std::exchange(start, next);
        for (const KeyedIndex& item : from) to[starts[digit(item)]++] = item;
        std::swap(from, to);
    }
    if (from.data() != items.data()) std::copy(from.begin(), from.end(), items.begin());
}
