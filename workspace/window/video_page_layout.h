// Where the video page puts the wall, the slot picker, the map frame, the
// curve panel and the picker's toggle button, from the page's client
// rectangle and the ShowMap, ShowCurve, HidePicker and Picker/ShowPicker
// settings. Pure: the page applies the result.
#pragma once

#include "platform/core/win_types.h"

struct VideoPageOptions {
    bool showMap = true;
    bool showCurve = true;
    bool hidePicker = false;
    bool showPicker = true;
    // Product variant 3 keeps a lower curve panel.
    bool variant3 = false;
    bool fullScreen = false;
};

struct VideoPagePlacement {
    // False for an empty client rectangle: nothing moves.
    bool valid = false;
    RECT wall{};
    // Only the wall is placed in full screen.
    bool sidesPlaced = false;
    RECT curvePanel{};
    // The picker's column, kept for the toggle.
    RECT pickerRect{};
    RECT picker{};
    RECT mapFrame{};
    RECT toggleButton{};
};

constexpr int kPickerWidth = 120;
constexpr int kToggleWidth = 9;
constexpr int kToggleHeight = 8;

// H * 0.3 - 69 (H * 0.2 - 69 in variant 3), truncated; 0 below the height
// where the formula turns negative, and 0 without curves.
int CurvePanelHeight(int pageHeight, bool variant3, bool showCurve);

VideoPagePlacement VideoPageLayout(const RECT& client, const VideoPageOptions& options);

// The map frame's new left edge when the picker is shown or hidden while the
// map is on: the other edges stay.
int MapLeftAfterPickerToggle(const RECT& pickerRect, bool pickerShown);
