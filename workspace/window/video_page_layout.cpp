/*
 * Splits the page from left to right into wall, picker and map above a curve panel of full width.
 * The panel's height is settled first, because the other parts end where it begins.
 */
#include "workspace/window/video_page_layout.h"

#include <algorithm>

int CurvePanelHeight(int pageHeight, bool variant3, bool showCurve) {
    if (!showCurve)
        return 0;
    // Whole tenths, so that 400 gives exactly 51 with no rounding of 0.3.
    const int height = pageHeight * (variant3 ? 2 : 3) / 10 - 69;
    // A page 200 high gives 60 - 69 = -9, which becomes 0 and leaves the whole height to the wall.
    return std::max(height, 0);
}

VideoPagePlacement VideoPageLayout(const RECT& client, const VideoPageOptions& options) {
    VideoPagePlacement placement;
    const int l = client.left, t = client.top, r = client.right, b = client.bottom;
    const int W = r - l, H = b - t;
    if (W <= 0 || H <= 0)
        return placement;
    placement.valid = true;
    if (options.fullScreen) {
        placement.wall = client;
        return placement;
    }
    placement.sidesPlaced = true;
    const int ch = CurvePanelHeight(H, options.variant3, options.showCurve);
    const int pw = options.hidePicker ? 0 : kPickerWidth;
    int vw = W * 7 / 10;
    // Without the map the wall takes its share too, less the picker's column when that is shown.
    if (!options.showMap)
        vw = options.showPicker ? W - pw : W;

    placement.curvePanel = RECT{l, b - ch, l + W, b};
    placement.wall = RECT{l, t, l + vw, b - ch};
    // Filled in even while the picker is hidden, since the toggle button hangs on its left edge.
    placement.pickerRect = RECT{l + vw, t + 2, l + vw + pw, b - ch};
    placement.picker = RECT{l + vw + 6, t + 2, l + vw + 6 + pw, b - ch};
    // With W 1000, l 0 and the picker shown, the wall ends at 700, x is 828 and the map starts at
    // 831.
    const int x = options.showPicker ? l + vw + pw + 8 : l + vw;
    placement.mapFrame = RECT{x + 3, t, r, b - ch};
    const RECT& p = placement.pickerRect;
    const int toggleLeft = p.left - 2;
    const int toggleTop = (p.top + p.bottom) / 2 - 4;
    placement.toggleButton = RECT{toggleLeft, toggleTop, toggleLeft + kToggleWidth, toggleTop + kToggleHeight};
    return placement;
}

int MapLeftAfterPickerToggle(const RECT& pickerRect, bool pickerShown) {
    return pickerShown ? pickerRect.right + 5 : pickerRect.left + 12;
}
