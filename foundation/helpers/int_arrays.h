// Sorting and searching arrays of 32-bit integers.
#pragma once

#include <cstdint>

// Sorts ascending in place; a count below 2 leaves the array as it is.
void QuickSortInts(int32_t* values, int count);

// The index of an element equal to `value` in an ascending array, or -1.
int BinarySearchInts(const int32_t* values, int count, int32_t value);
