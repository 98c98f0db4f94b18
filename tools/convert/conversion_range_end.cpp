/*
 * Swaps an end at the whole-second length for the exact length: with 90500 ms, 90000 becomes 90500
 * and 60000 stays.
 */
#include "tools/convert/conversion_range_end.h"

#include <algorithm>
#include <climits>

int ShownRecordingEndMs(uint32_t durationMs) {
    // Capping the seconds before multiplying keeps the product within int.
    return static_cast<int>(std::min<uint32_t>(durationMs / 1000, INT_MAX / 1000) * 1000);
}

int EngineRangeEndMs(int endMs, uint32_t durationMs) {
    if (endMs != ShownRecordingEndMs(durationMs)) return endMs;
    return static_cast<int>(std::min<uint32_t>(durationMs, INT_MAX));
}
