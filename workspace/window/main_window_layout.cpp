/*
 * Shrinks the client rectangle by its one-pixel border, then gives the rest to the pages alone or
 * shares it with the bar.
 */
#include "workspace/window/main_window_layout.h"

MainWindowPlacement MainWindowLayout(const RECT& client, bool fullScreen) {
    MainWindowPlacement placement;
    const RECT inner{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    // A client 2 pixels wide or high already counts as empty, both inset edges falling on 1.
    if (inner.right <= inner.left || inner.bottom <= inner.top)
        return placement;
    placement.valid = true;
    if (fullScreen) {
        placement.pages = inner;
        return placement;
    }
    placement.topBarShown = true;
    placement.topBar = RECT{inner.left, inner.top, inner.right, inner.top + kTopBarHeight};
    // The pages start at 50 from the client's top, not the inset's.
    placement.pages = RECT{inner.left, kTopBarHeight, inner.right, inner.bottom};
    return placement;
}
