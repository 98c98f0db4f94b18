// The geometry rules of the picker, its slider and their manager, as pure
// functions of the client rectangle and the values involved. RECTs exclude
// their right and bottom edges.
#pragma once

#include "platform/core/win_types.h"

struct PickerItemLayout {
    int itemWidth = 80;
    int itemHeight = 80;
    // Relative to the item.
    RECT image{0, 0, 0, 0};
    RECT caption{0, 0, 0, 0};
};

struct PickerFrame {
    RECT prevArrow;
    RECT nextArrow;
    RECT itemArea;
};

// Arrow buttons 20 pixels long at both ends, the items between them with 4
// pixels to spare on each side, whether the arrows show or not.
PickerFrame LayoutPickerFrame(const RECT& client, bool vertical);
// 16:9 pictures with a 16-pixel caption line below; false for an empty area.
bool LayoutPickerItems(const RECT& itemArea, bool vertical, PickerItemLayout& out);
// Distance from one item to the next in the strip.
int PickerPitch(const PickerItemLayout& layout, bool vertical);
// Length of the strip of n items along the picker's axis (0 for none).
int PickerStripLength(const PickerItemLayout& layout, bool vertical, int count);

// The slider's thumb for a fraction of the range and a share of the track.
RECT SliderThumbRect(const RECT& client, double fraction, double ratio, bool vertical);
// The position under a point; `thumb` is SliderThumbRect's answer.
int SliderPosFromPoint(const RECT& client, const RECT& thumb, int x, int y, int minimum, int maximum,
                       bool vertical);

struct ManagerPlaces {
    RECT picker;  // left, top, right, bottom in the manager
    RECT slider;
};
// `itemAreaLength` is the picker's item area along its axis once it has the
// picker rectangle.
ManagerPlaces LayoutPickerManager(const RECT& client, bool vertical, bool sliderShown,
                                  int itemAreaLength);
