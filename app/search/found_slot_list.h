// The found time slots as the main window shares them with its pages and
// workers: a list published once and never changed after. A new open or a
// new filter publishes a new list in its place; whoever still reads the old
// one keeps it alive, so no reader needs a lock.
#pragma once

#include <memory>
#include <vector>

#include "app/search/record_file_entry.h"

using FoundSlotList = std::shared_ptr<const std::vector<RecordFileEntry>>;

// A list published from `entries`.
inline FoundSlotList PublishFoundSlots(std::vector<RecordFileEntry> entries) {
    return std::make_shared<const std::vector<RecordFileEntry>>(std::move(entries));
}
