// The thumbnail page's arithmetic, free of widgets and threads: pages of
// eight entries and the paging commands, the places of the bottom strip's
// controls and of a cell's picture and caption, and the order in which a
// thumbnail walk visits the entries (the page on show first).
#pragma once

#include <vector>

#include "platform/core/win_types.h"

inline constexpr int kPreviewCellCount = 8;
// Height of the control strip at the page's bottom.
inline constexpr int kPreviewStripHeight = 22;

// The page number and page count of the thumbnail page. No list: page 0 of
// 0. The commands return the number the page box then shows and whether the
// page changed (only then is it shown).
class PreviewPaging {
public:
    struct Move {
        int page = 0;
        bool changed = false;
        bool operator==(const Move&) const = default;
    };

    // With a list of `entries` (0 and more): page 1 of (entries + 7) / 8.
    void SetList(int entries);
    // Page 0 of 0.
    void ClearList();

    int Page() const { return page_; }
    int PageCount() const { return pageCount_; }
    // Stores p as the page on show; false, nothing stored, outside 1..count.
    bool ShowPage(int p);

    Move Previous();
    Move Next();
    Move First();
    Move Last();
    // The typed number, capped at the page count, then raised to 1.
    Move Go(int typed);

    // The entries of page p (1-based): [FirstEntry, EndEntry).
    static int FirstEntry(int page) { return (page - 1) * kPreviewCellCount; }
    static int EndEntry(int page, int entries);

private:
    Move MoveTo(int page);

    int page_ = 0;
    int pageCount_ = 0;
};

// The bottom strip, right to left: go, page box, last, next, previous,
// first (26 x 22 each), then the page count's value and label and the file
// groups' value and label (50 x 18 each, 4 pixels lower); and the area the
// eight cells share above it.
struct PreviewStripLayout {
    RECT cells;
    RECT go, pageBox, last, next, previous, first;
    RECT pageCountValue, pageCountLabel, groupCountValue, groupCountLabel;
};
PreviewStripLayout LayoutPreviewStrip(const RECT& client);

// One cell: the frame over the whole cell; the picture inset by 2 pixels at
// the left, top and right down to about 4:3; the caption below it.
struct PreviewCellLayout {
    RECT frame;
    RECT picture;
    RECT caption;
};
PreviewCellLayout LayoutPreviewCell(const RECT& client);

// The order of one walk: before each entry the page on show is asked, and
// the lowest untried entry of that page comes next, else the lowest untried
// entry of the list. Every entry comes once.
class PreviewWalkOrder {
public:
    explicit PreviewWalkOrder(int entries);

    // The next entry with page `shownPage` (1-based) on show; -1 once every
    // entry has come.
    int Next(int shownPage);

private:
    std::vector<bool> tried_;
    int lowestUntried_ = 0;
    int left_ = 0;
};
