/*
 * Inserts a found slot into a list that must already be in start order, finding the place by
 * binary search. With starts 10:00, 10:05 and 10:05, another 10:05 lands at index 3.
 */
#include "app/search/record_order.h"

#include <algorithm>

#include "foundation/helpers/time_helpers.h"

size_t InsertByStartTime(std::vector<RecordFileEntry>& entries, const RecordFileEntry& entry) {
    const auto later = std::upper_bound(entries.begin(), entries.end(), entry,
                                        [](const RecordFileEntry& value, const RecordFileEntry& element) {
                                            return CompareSystemTimes(value.group.start, element.group.start) < 0;
                                        });
    // The insertion may move the entries: begin() is read after it.
    const auto inserted = entries.insert(later, entry);
    return size_t(inserted - entries.begin());
}
