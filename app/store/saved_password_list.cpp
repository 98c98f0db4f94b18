/*
 * Changes the saved password and the list under one lock, so no reader meets one without the
 * other. Returned copies are complete before the lock is released.
 */
#include "app/store/saved_password_list.h"

void SavedPasswordList::Add(const SavedPasswordEntry& entry) {
    std::lock_guard lock(guard_);
    saved_ = entry;
    // Duplicates are kept: adding the same entry twice lists it twice.
    list_.push_back(entry);
}

void SavedPasswordList::Reset(const std::optional<SavedPasswordEntry>& saved) {
    std::lock_guard lock(guard_);
    saved_ = saved;
    list_.clear();
    if (saved) list_.push_back(*saved);
}

std::optional<SavedPasswordEntry> SavedPasswordList::Saved() const {
    std::lock_guard lock(guard_);
    return saved_;
}

std::vector<SavedPasswordEntry> SavedPasswordList::Copy() const {
    std::lock_guard lock(guard_);
    return list_;
}
