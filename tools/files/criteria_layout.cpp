/*
 * Computes the criteria page's rectangles from constants and the few sizes passed in, touching no
 * control. CriteriaFixedLayout shares a fixed width between labels and time pickers.
 * CriteriaLayout stacks the type boxes in two columns, then hangs the group's bottom, the search
 * button and the file list below the lowest box.
 */
#include "tools/files/criteria_layout.h"

#include <algorithm>

namespace {

constexpr int kColumnLeft = 10;
constexpr int kColumnStep = 157;
constexpr int kFirstRowTop = 192;
constexpr int kRowStep = 18;
constexpr int kBoxHeight = 12;
constexpr int kFirstColumnWidth = 155;
constexpr int kSecondColumnWidth = 165;
// Together with box 0 this needs a TypeSelection::kBoxCount of at least 27, since the boxes are
// indexed up to this number.
constexpr int kMostTypeBoxes = 26;
constexpr int kTimeLabelWidth = 60;
constexpr int kTimePickerWidth = 140;
// What "HH:mm:ss" and the spin buttons need.
constexpr int kNarrowestTimePicker = 90;

RECT At(int x, int y, int width, int height) { return RECT{x, y, x + width, y + height}; }

}  // namespace

CriteriaFixedPlaces CriteriaFixedLayout(int labelWidth) {
    // Limited to 0..50, so a time picker stays at least 90 wide. A label width of 80 gives 20:
    // labels of 80, dates at x 94, times at x 210 and 120 wide, still ending at 330.
    const int wider = std::clamp(labelWidth - kTimeLabelWidth, 0, kTimePickerWidth - kNarrowestTimePicker);
    const int label = kTimeLabelWidth + wider;
    const int time = kTimePickerWidth - wider;
    return CriteriaFixedPlaces{
        RECT{4, 4, 342, 58},
        POINT{10, 24},
        POINT{171, 24},
        RECT{4, 64, 342, 150},
        At(12, 88, label, 14),
        At(74 + wider, 84, 112, 22),
        At(190 + wider, 84, time, 22),
        At(12, 118, label, 14),
        At(74 + wider, 114, 112, 22),
        At(190 + wider, 114, time, 22),
        RECT{4, 156, 342, 440},
    };
}

CriteriaPlacement CriteriaLayout(int columns, const RECT& client, const RECT& typeGroup, SIZE searchButton,
                                 int selectFolderTop) {
    CriteriaPlacement placement;
    if (columns <= 0) return placement;
    placement.valid = true;
    placement.boxes[0] = At(10, 172, 60, 14);
    const int last = std::min(columns - 1, kMostTypeBoxes);
    // The first column takes the odd box. With 8 columns, last is 7 and rows is 4: boxes 1 to 4 go
    // left, 5 to 7 right. The lowest bottom is 258, so the group ends at 268, search sits at 274
    // and the list starts at 302.
    const int rows = (last + 1) / 2;
    // Starting from box 0 gives the group a bottom even when there are no other boxes.
    int lowest = placement.boxes[0].bottom;
    placement.placed = 1;
    for (int j = 0; j < 2; ++j) {
        for (int k = 0; k < rows; ++k) {
            const int box = j * rows + k + 1;
            if (box > last) break;
            const int width = j == 0 ? kFirstColumnWidth : kSecondColumnWidth;
            placement.boxes[size_t(box)] = At(kColumnLeft + kColumnStep * j, kFirstRowTop + kRowStep * k, width,
                                              kBoxHeight);
            lowest = std::max(lowest, int(placement.boxes[size_t(box)].bottom));
            placement.placed = box + 1;
        }
    }
    placement.typeGroup = RECT{typeGroup.left, typeGroup.top, typeGroup.right, lowest + 10};
    placement.search = POINT{typeGroup.right - searchButton.cx, placement.typeGroup.bottom + 6};
    placement.selectFolder = POINT{171, selectFolderTop};
    placement.fileList = RECT{client.left, placement.typeGroup.bottom + 34, client.right - 2, client.bottom};
    return placement;
}
