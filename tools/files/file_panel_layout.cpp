/*
 * Splits the client area into three rectangles that share their edges; the quarter is cut to whole
 * pixels, so a height of 801 gives lanes of 200 and thumbnails of 601.
 */
#include "tools/files/file_panel_layout.h"

FilePanelPlacement FilePanelLayout(const RECT& client, int moniParam) {
    const int width = moniParam == 1 ? 500 : 350;
    const int height = client.bottom - client.top;
    const int quarter = int(height * 0.25);
    FilePanelPlacement placement;
    placement.criteria = RECT{client.left, client.top, client.left + width, client.top + height};
    placement.channels = RECT{client.left + width, client.top, client.right, client.top + quarter};
    placement.thumbnails = RECT{client.left + width, client.top + quarter, client.right, client.bottom};
    return placement;
}
