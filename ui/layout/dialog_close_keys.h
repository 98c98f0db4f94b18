// The keys a dialog would close on: pages and embedded windows built as
// dialogs take Enter and Escape themselves, so they close nothing.
#pragma once

class QKeyEvent;

// True, with the event accepted, when `event` is Enter, Return or Escape.
bool TakeDialogCloseKey(QKeyEvent* event);
