// Where the top bar puts its buttons, and what its maximise/restore button
// does with the main window. Pure: the bar applies the results.
#pragma once

#include <QRect>

#include <array>

#include "platform/core/win_types.h"

struct TopBarPlacement {
    // About, minimise, maximise/restore and close, 14 x 14 at y 5, at
    // 66, 50, 34 and 18 pixels from the right edge.
    RECT about{};
    RECT minimise{};
    RECT maxRestore{};
    RECT close{};
    // The page buttons (file, video, log) and the settings button, centred
    // as one row; each keeps its own size, spaced by the first one's width.
    std::array<POINT, 4> pageButtons{};
    // 3 pixels wide after the third page button.
    RECT separator{};
};

constexpr int kTopBarButtonSize = 14;
constexpr int kPageButtonGap = 6;
constexpr int kPageButtonTop = 2;

TopBarPlacement TopBarLayout(const RECT& client, int pageButtonWidth);

struct MaxRestoreResult {
    // True: show the window maximised over the available area and give the
    // button its restore images; false: three quarters of the available
    // area, centred, with the maximise images.
    bool maximise = false;
    QRect geometry;
};

// A window narrower than the available area is maximised; any other is
// brought back to three quarters of it.
MaxRestoreResult MaxRestoreGeometry(int windowWidth, const QRect& available);
