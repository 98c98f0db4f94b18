/*
 * Computes where a picker's arrows, items and slider go, and turns slider values into pixels and
 * back. The steps build on each other: the manager's split gives the picker its rectangle,
 * LayoutPickerFrame cuts the item area out of that, and LayoutPickerItems sizes one item, from
 * which pitch and strip length follow. Nothing is stored between calls.
 */
#include "ui/pickers/picker_geometry.h"

#include <algorithm>

// A client 200 wide gives arrows at 0 to 20 and 180 to 200 and items from 24 to 176. At 48 or less
// no item area is left, which LayoutPickerItems rejects.
PickerFrame LayoutPickerFrame(const RECT& c, bool vertical) {
    if (vertical)
        return {{c.left, c.top, c.right, c.top + 20}, {c.left, c.bottom - 20, c.right, c.bottom},
                {c.left, c.top + 24, c.right, c.bottom - 24}};
    return {{c.left, c.top, c.left + 20, c.bottom}, {c.right - 20, c.top, c.right, c.bottom},
            {c.left + 24, c.top, c.right - 24, c.bottom}};
}

bool LayoutPickerItems(const RECT& area, bool vertical, PickerItemLayout& out) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return false;
    if (vertical) {
        // The width decides here: 102 leaves a picture 100 wide and 56 high (56.25 cut off), so
        // the item is 72 high.
        const int h = int((width - 2) / (16.0 / 9.0));
        out.itemWidth = width;
        out.itemHeight = h + 16;
        out.image = RECT{1, 0, width - 1, h};
        out.caption = RECT{1, h, width - 1, h + 16};
    } else {
        // Here the height decides: 106 leaves 90 for the picture, whose width is 90 * 16 / 9 =
        // 160, and the item is 162 wide.
        const int w = (height - 16) * 16 / 9;
        out.itemWidth = w + 2;
        out.itemHeight = height;
        out.image = RECT{1, 0, w + 1, height - 16};
        out.caption = RECT{1, height - 16, w + 1, height};
    }
    return true;
}

int PickerPitch(const PickerItemLayout& layout, bool vertical) {
    return vertical ? layout.itemHeight + 2 : layout.itemWidth + 1;
}

int PickerStripLength(const PickerItemLayout& layout, bool vertical, int count) {
    if (count <= 0) return 0;
    // The last item has no gap after it: three items 72 high take 74 * 3 - 2 = 220.
    return PickerPitch(layout, vertical) * count - (vertical ? 2 : 1);
}

RECT SliderThumbRect(const RECT& c, double fraction, double ratio, bool vertical) {
    const int width = c.right - c.left;
    const int height = c.bottom - c.top;
    if (vertical) {
        const int thumbHeight = std::max(int(height * ratio - 2), 50);
        // The fraction places the thumb's top here, but its centre in the horizontal case. On a
        // track from 0 to 200 with ratio 0.5 and fraction 0.75, the 98-pixel thumb would start at
        // 150 and is pulled back to 102.
        int top = c.top + int(height * fraction);
        if (top + thumbHeight > c.bottom) top = c.bottom - thumbHeight;
        return RECT{0, top, width, top + thumbHeight};
    }
    const int thumbWidth = std::max(int(width * ratio - 2), 20);
    const int centre = c.left + int(width * fraction);
    RECT thumb{centre - thumbWidth / 2, c.top, centre + thumbWidth / 2, c.bottom};
    if (thumb.left < 0) {
        thumb.left = 0;
        thumb.right = thumbWidth;
    }
    if (thumb.right > c.right) {
        thumb.left = c.right - thumbWidth;
        thumb.right = c.right;
    }
    return thumb;
}

int SliderPosFromPoint(const RECT& c, const RECT& thumb, int x, int y, int minimum, int maximum, bool vertical) {
    const int width = c.right - c.left;
    const int height = c.bottom - c.top;
    double share = 0;
    if (vertical) {
        if (height <= 0) return 0;
        if (y + (thumb.bottom - thumb.top) / 2 >= c.bottom) return maximum;
        share = double(y - c.top) / height;
    } else {
        if (width <= 0) return 0;
        // The maximum is reached as soon as half a thumb no longer fits: with a track of 200 and a
        // thumb of 20, from x = 190 on. The cut-off below would otherwise give it only at the very
        // end.
        if (x > c.right || x + (thumb.right - thumb.left) / 2 >= c.right) return maximum;
        share = double(x - c.left) / width;
    }
    // Points before the track give a negative share, which the clamp turns into the minimum.
    return std::clamp(minimum + int((maximum - minimum) * share), minimum, maximum);
}

ManagerPlaces LayoutPickerManager(const RECT& c, bool vertical, bool sliderShown, int itemAreaLength) {
    const int s = sliderShown ? 10 : 0;
    ManagerPlaces places{};
    if (vertical) {
        places.picker = RECT{c.left, c.top, c.right - 2 - s, c.bottom};
        const int e = (c.bottom - c.top - itemAreaLength) / 2;
        places.slider = RECT{c.right - s, c.top + e, c.right - 2, c.bottom - e};
    } else {
        places.picker = RECT{c.left, c.top, c.right, c.bottom - 2 - s};
        // Centres the slider on the item area. A 300-pixel client has 252 for items, so e is 24
        // and the slider runs from 24 to 276, level with the items.
        const int e = (c.right - c.left - itemAreaLength) / 2;
        places.slider = RECT{c.left + e, c.bottom - s, c.right - e, c.bottom - 2};
    }
    return places;
}
