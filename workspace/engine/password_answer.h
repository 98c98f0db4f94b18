// What the password prompt answers, and the one way a typed password becomes
// the 40-byte entry the engine and the saved list take. Every answer wipes
// its entry when it goes away, so a password lives only as long as the open
// that asked for it.
#pragma once

#include <QString>

#include "app/store/saved_password_list.h"

struct PasswordAnswer {
    PasswordAnswer() = default;
    PasswordAnswer(const PasswordAnswer&) = default;
    PasswordAnswer& operator=(const PasswordAnswer&) = default;
    ~PasswordAnswer();

    bool answered = false;  // false: cancelled, withdrawn or never asked
    SavedPasswordEntry entry{};
    bool saved = false;     // the entry is already in the saved list
};

// The text's UTF-8 form, zero-padded: at most 35 bytes and the terminator,
// cut only between whole characters.
SavedPasswordEntry MakePasswordEntry(const QString& text);

// Overwrites the entry with zeros in a way the compiler keeps.
void WipePasswordEntry(SavedPasswordEntry& entry);
