// The saved passwords of protected recordings for one run: the password kept
// in "authz.dat" and the list the playback engine tries, which grows while the
// program runs. Readers get copies, so an engine call keeps whole entries even
// while another thread adds a password.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

// An ANSI password, zero-terminated and zero-padded.
using SavedPasswordEntry = std::array<uint8_t, 40>;

class SavedPasswordList {
public:
    // Guarded by the owner's mutex, which also guards the owner's other cached
    // values; each call takes it, so the owner must not hold it while calling.
    explicit SavedPasswordList(std::mutex& guard) : guard_(guard) {}
    SavedPasswordList(const SavedPasswordList&) = delete;
    SavedPasswordList& operator=(const SavedPasswordList&) = delete;

    // Keeps the entry as the saved password and appends it to the list.
    void Add(const SavedPasswordEntry& entry);
    // The saved password becomes `saved`; the list holds it alone, or nothing.
    void Reset(const std::optional<SavedPasswordEntry>& saved);

    std::optional<SavedPasswordEntry> Saved() const;
    std::vector<SavedPasswordEntry> Copy() const;

private:
    std::mutex& guard_;
    std::optional<SavedPasswordEntry> saved_;
    std::vector<SavedPasswordEntry> list_;
};
