// Where the main window puts its top bar and pages: the client rectangle
// inset by one pixel, the bar 50 pixels high across the top and the pages
// below it, or, in full screen, the video page over the whole inset area
// and no bar. Pure: the window applies the result.
#pragma once

#include "platform/core/win_types.h"

struct MainWindowPlacement {
    // False when the inset client rectangle is empty: nothing moves.
    bool valid = false;
    bool topBarShown = false;
    RECT topBar{};
    // The file, video and log pages share one rectangle; in full screen
    // only the video page takes it.
    RECT pages{};
};

constexpr int kTopBarHeight = 50;

MainWindowPlacement MainWindowLayout(const RECT& client, bool fullScreen);
