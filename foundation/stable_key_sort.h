// Sorts items by a 64-bit key, equal keys keeping the order they came in,
// by radix passes over the keys' spread (their distance from the smallest)
// in place of comparisons: lists of many thousands of times sort in a few
// passes whatever their order. Any thread; it only touches the items given.
#pragma once

#include <cstdint>
#include <span>

struct KeyedIndex {
    int64_t key;
    uint32_t index;
};

void StableSortByKey(std::span<KeyedIndex> items);
