/*
 * Tries a remembered unsaved password, then the saved list, and prompts only when the list attempt
 * answers 2; other statuses end the loop.
 */
#include "workspace/engine/password_retry.h"

#include <vector>

#include "app/setting.h"

namespace {

const ZIDERO_KEY* AsKeys(const SavedPasswordEntry* entries) {
    static_assert(sizeof(SavedPasswordEntry) == sizeof(ZIDERO_KEY));
    return reinterpret_cast<const ZIDERO_KEY*>(entries);
}

int AttemptWithSavedList(const PasswordAttempt& attempt) {
    std::vector<SavedPasswordEntry> saved = CSetting::GetInstance()->GetSavedPasswords();
    const int status = attempt(saved.empty() ? nullptr : AsKeys(saved.data()), static_cast<int>(saved.size()));
    // Waits until the attempt has returned, since its keys point into this vector.
    for (SavedPasswordEntry& entry : saved) WipePasswordEntry(entry);
    return status;
}

}  // namespace

int OpenWithPasswordRetry(const PasswordAttempt& attempt, const PasswordPrompt& prompt) {
    PasswordAnswer typed;  // answered once an unsaved password was given
    bool given = false;    // the prompt gave a password that was tried
    int status = 1;
    for (;;) {
        // With nothing typed yet, 1 merely stands for "not open", so the first pass falls through
        // to the saved list, whose status then replaces it.
        status = typed.answered ? attempt(AsKeys(&typed.entry), 1) : 1;
        if (status != 0) status = AttemptWithSavedList(attempt);
        if (status != 2) return status;
        const PasswordAnswer answer = prompt(given);
        if (!answer.answered) return 2;
        given = true;
        if (!answer.saved) typed = answer;
    }
}
