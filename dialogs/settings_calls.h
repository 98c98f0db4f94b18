// What the settings window asks of the main window, which lies above the
// dialogs: the owner fills the calls it has. An empty call does nothing.
#pragma once

#include <functional>

struct SettingsCalls {
    // The video wall's layout: 0 one cell, 1 four, 2 nine.
    std::function<void(int index)> setCells;
    // Closes the main window from its own event loop (queued).
    std::function<void()> closeMainWindow;
    std::function<void()> runFileAssociation;
};
