// Asks the user for the password of a protected recording from any thread.
// On the GUI thread the prompt runs modally at once. A worker posts a request
// to the GUI thread and waits for the answer or its stop event, never
// blocking the GUI thread: when the stop event comes first the request is
// withdrawn (a prompt not yet shown never shows, one on screen closes as
// cancelled) and the worker gets a cancel. A worker without a stop event
// cannot be stopped while it waits, so it is answered with a cancel at once.
#pragma once

#include "platform/core/event.h"
#include "workspace/engine/password_answer.h"

// `refused`: the password given at the last prompt did not open the recording.
PasswordAnswer AskPassword(core::Event* stop, bool refused);
