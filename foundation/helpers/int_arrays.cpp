#include "foundation/helpers/int_arrays.h"

#include <algorithm>

// A first-element pivot recurses once per element on sorted input and runs
// out of stack; std::sort gives the same order without that.
void QuickSortInts(int32_t* values, int count) {
    if (count < 2) return;
    std::sort(values, values + count);
}

int BinarySearchInts(const int32_t* values, int count, int32_t value) {
    int low = 0;
    int high = count - 1;
    while (high >= low) {
        const int middle = low + (high - low) / 2;
        if (value < values[middle])
            high = middle - 1;
        else if (!(values[middle] < value))
            return middle;
        else
            low = middle + 1;
    }
    return -1;
}
