/*
 * Maps handles to shared readers under one lock. Stop and Remove swap readers out under it and let
 * them go afterwards, so closing a file does not hold up other calls.
 */
#include "backends/record_parser/reader_table.h"

void ReaderTable::Start() {
    std::lock_guard guard(lock_);
    started_ = true;
}

void ReaderTable::Stop() {
    std::array<std::shared_ptr<CH264Stream_Rder>, kSlots> closing;
    {
        std::lock_guard guard(lock_);
        closing.swap(slots_);
        started_ = false;
    }
    // The readers no other call holds close here, outside the table lock.
}

bool ReaderTable::Started() const {
    std::lock_guard guard(lock_);
    return started_;
}

int ReaderTable::Add(std::shared_ptr<CH264Stream_Rder> reader) {
    std::lock_guard guard(lock_);
    // Tested again under the lock, since Stop may have run while the file was being opened; the
    // refused reader then closes with its last pointer.
    if (!started_) return -1;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (slots_[slot]) continue;
        slots_[slot] = std::move(reader);
        return slot;
    }
    return -1;
}

std::shared_ptr<CH264Stream_Rder> ReaderTable::Find(int handle) const {
    if (handle < 0 || handle >= kSlots) return nullptr;
    std::lock_guard guard(lock_);
    return started_ ? slots_[handle] : nullptr;
}

bool ReaderTable::Remove(int handle) {
    if (handle < 0 || handle >= kSlots) return false;
    // Declared outside the locked block so that it is destroyed after the lock is released.
    std::shared_ptr<CH264Stream_Rder> closing;
    {
        std::lock_guard guard(lock_);
        if (!started_) return false;
        closing.swap(slots_[handle]);
    }
    return closing != nullptr;
}

ReaderTable& Readers() {
    static ReaderTable table;
    return table;
}
