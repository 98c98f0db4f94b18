// The password retry every protected open of the program shares: a typed
// password alone first, then the saved list, and the prompt again while the
// engine answers 2. It knows only an attempt and a prompt, so the playback
// handle, the conversion handles and the file check all run the same loop.
#pragma once

#include <functional>

#include "media_source/zidero.h"
#include "workspace/engine/password_answer.h"

// One engine call with a key list; returns the engine's status.
using PasswordAttempt = std::function<int(const ZIDERO_KEY* keys, int count)>;
// `refused`: the password the prompt gave last time did not open it either.
using PasswordPrompt = std::function<PasswordAnswer(bool refused)>;

// Returns the last attempt's status, or 2 when the prompt was cancelled.
// The saved list is read afresh on every pass (a ticked prompt has just
// added to it); a password typed without "save" is tried alone before it on
// every later pass, until another unsaved one replaces it.
int OpenWithPasswordRetry(const PasswordAttempt& attempt, const PasswordPrompt& prompt);
