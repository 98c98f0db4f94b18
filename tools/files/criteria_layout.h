// Where the criteria page puts its controls, in pixels of the page: the
// fixed places of the folder buttons, the time pickers and the three group
// boxes, and the type boxes, the search button and the file list, which
// follow the number of type columns. Pure: the page applies the result.
#pragma once

#include <array>

#include "platform/core/win_types.h"
#include "tools/files/type_selection.h"

// The controls that never move (the search button and the file list are
// placed by CriteriaLayout; the select-folder button keeps only its y).
struct CriteriaFixedPlaces {
    RECT folderGroup;   // 1276
    POINT selectFile;   // 1216
    POINT selectFolder; // 1259
    RECT timeGroup;     // 1275
    RECT startLabel;    // 1273
    RECT startDate;     // 1217
    RECT startTime;     // 1194
    RECT endLabel;      // 1274
    RECT endDate;       // 1195
    RECT endTime;       // 1196
    RECT typeGroup;     // 1277, before the first layout
};

// A start or end label wider than its 60 pixels (`labelWidth`, a language's
// longer text) widens both labels and moves the pickers right; the time
// pickers give up the room, so the group keeps its width.
CriteriaFixedPlaces CriteriaFixedLayout(int labelWidth = 0);

struct CriteriaPlacement {
    // False without columns: nothing moves.
    bool valid = false;
    // Box 0 is the all-types box; boxes from `placed` on get no place.
    std::array<RECT, TypeSelection::kBoxCount> boxes{};
    int placed = 0;
    RECT typeGroup{};
    POINT search{};
    POINT selectFolder{};
    RECT fileList{};
};

// `columns` type columns (the all-types one included) on a page of
// `client`; the type group keeps the left, top and right of `typeGroup`,
// the search button its size, the select-folder button its y.
CriteriaPlacement CriteriaLayout(int columns, const RECT& client, const RECT& typeGroup, SIZE searchButton,
                                 int selectFolderTop);
