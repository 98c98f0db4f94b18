// Where the file panel puts its three pages: the criteria column at the
// left over the whole height, the channel lanes over the top quarter of the
// rest and the thumbnails below them. Pure: the panel applies the result.
#pragma once

#include "platform/core/win_types.h"

struct FilePanelPlacement {
    RECT criteria;
    RECT channels;
    RECT thumbnails;
};

// The criteria column is 500 pixels wide with the display-resolution choice
// 1, else 350.
FilePanelPlacement FilePanelLayout(const RECT& client, int moniParam);
