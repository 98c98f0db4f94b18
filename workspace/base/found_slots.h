// The found time slots as the main window publishes them to the wall and
// the file panel's pages: the entries and the row the file list shows of
// each, made together and never changed after, so that no reader can hold
// rows of one list beside entries of another. A new open or filter
// publishes new slots; whoever still reads the old ones keeps them alive, so
// no reader needs the main window's lock. Any thread.
#pragma once

#include <memory>
#include <vector>

#include "app/search/found_slot_list.h"
#include "app/search/record_file_entry.h"
#include "workspace/base/found_slot_row.h"

class FoundSlots;
using PublishedSlots = std::shared_ptr<const FoundSlots>;

class FoundSlots {
public:
    // Slots of `entries`, their rows made here.
    static PublishedSlots Publish(std::vector<RecordFileEntry> entries);
    // Slots of `entries` with the rows the open worker made beside them;
    // rows that do not match the entries one for one are made anew.
    static PublishedSlots Publish(std::vector<RecordFileEntry> entries, std::vector<FoundSlotRow> rows);

    const std::vector<RecordFileEntry>& Entries() const { return entries_; }
    // One per entry, in its order.
    const std::vector<FoundSlotRow>& Rows() const { return rows_; }
    bool Empty() const { return entries_.empty(); }

private:
    FoundSlots(std::vector<RecordFileEntry> entries, std::vector<FoundSlotRow> rows)
        : entries_(std::move(entries)), rows_(std::move(rows)) {}

    const std::vector<RecordFileEntry> entries_;
    const std::vector<FoundSlotRow> rows_;
};

// The entries of `found` as a list that keeps them alive, without a
// copy; an empty list for none.
FoundSlotList EntriesOf(const PublishedSlots& found);
