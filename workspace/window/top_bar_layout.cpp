/*
 * Computes the top bar's positions and the window's next geometry from plain rectangles, keeping
 * no state.
 */
#include "workspace/window/top_bar_layout.h"

namespace {

RECT RightButton(const RECT& client, int fromRight) {
    const int x = client.right - fromRight;
    return RECT{x, 5, x + kTopBarButtonSize, 5 + kTopBarButtonSize};
}

}  // namespace

TopBarPlacement TopBarLayout(const RECT& client, int pageButtonWidth) {
    TopBarPlacement placement;
    placement.close = RightButton(client, 18);
    placement.maxRestore = RightButton(client, 34);
    placement.minimise = RightButton(client, 50);
    placement.about = RightButton(client, 66);

    const int n = int(placement.pageButtons.size());
    const int w = pageButtonWidth;
    const int clientWidth = client.right - client.left;
    // Centres four buttons and three gaps: a client 800 wide with buttons of 60 gives (800 - 240 -
    // 18) / 2 = 271, so the lefts are 271, 337, 403 and 469.
    const int x0 = (clientWidth - n * w - kPageButtonGap * (n - 1)) / 2;
    for (int i = 0; i < n; ++i)
        placement.pageButtons[size_t(i)] = POINT{x0 + i * (w + kPageButtonGap), kPageButtonTop};
    // In that example the line covers 465 to 468, inside the gap between 463 and 469.
    const int separatorLeft = placement.pageButtons[2].x + w + 2;
    placement.separator = RECT{separatorLeft, kPageButtonTop - 2, separatorLeft + 3, kPageButtonTop + 49};
    return placement;
}

MaxRestoreResult MaxRestoreGeometry(int windowWidth, const QRect& available) {
    MaxRestoreResult result;
    // Only the width decides; a window exactly as wide as the area is brought back.
    if (windowWidth < available.width()) {
        result.maximise = true;
        result.geometry = available;
        return result;
    }
    // Dividing first drops the remainder: 1366 gives 341 * 3 = 1023, not 1024.
    const int width = available.width() / 4 * 3;
    const int height = available.height() / 4 * 3;
    result.geometry = QRect(available.x() + (available.width() - width) / 2,
                            available.y() + (available.height() - height) / 2, width, height);
    return result;
}
