// Program-wide key handling: plain key presses are looked at once, where they
// reach the top-level window, before the focused widget sees them. Keys with
// Alt are system keys and pass untouched.
//   F1           consumed always (the program has no help)
//   Esc          main window's OnEscape, consumed, while no other modal
//                window is up (a modal dialog gets its own Esc)
//   arrows       the video page's calls, then passed on to the focus
// Without a main window only F1 is affected.
#pragma once

class IMainWindow;
class QEvent;
class QObject;

// True when the key is consumed.
bool FilterProgramKey(IMainWindow* mainWindow, QObject* watched, QEvent* event);
