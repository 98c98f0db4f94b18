/*
 * Bundles entries with their rows into one shared, constant object and hands out views of it.
 */
#include "workspace/base/found_slots.h"

PublishedSlots FoundSlots::Publish(std::vector<RecordFileEntry> entries) {
    // The rows must be made before the entries are moved away, or there would be nothing to read.
    std::vector<FoundSlotRow> rows = FoundSlotRowsOf(entries);
    return PublishedSlots(new FoundSlots(std::move(entries), std::move(rows)));
}

PublishedSlots FoundSlots::Publish(std::vector<RecordFileEntry> entries, std::vector<FoundSlotRow> rows) {
    if (rows.size() != entries.size()) return Publish(std::move(entries));
    return PublishedSlots(new FoundSlots(std::move(entries), std::move(rows)));
}

FoundSlotList EntriesOf(const PublishedSlots& found) {
    if (!found) return PublishFoundSlots({});
    return FoundSlotList(found, &found->Entries());
}
