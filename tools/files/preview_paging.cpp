/*
 * Holds the thumbnail page's sums: paging, rectangles and the visiting order of a walk. The paging
 * commands work out a target page and pass it to MoveTo, which decides whether the page changed.
 * PreviewWalkOrder takes its page bounds from PreviewPaging, so a walk and the page agree on which
 * entries a page holds.
 */
#include "tools/files/preview_paging.h"

#include <algorithm>
#include <cmath>

void PreviewPaging::SetList(int entries) {
    // Rounds up: 17 entries give 24 / 8 = 3 pages, 8 give 15 / 8 = 1, and none gives 0.
    pageCount_ = (std::max(entries, 0) + kPreviewCellCount - 1) / kPreviewCellCount;
    page_ = 1;
}

void PreviewPaging::ClearList() {
    pageCount_ = 0;
    page_ = 0;
}

bool PreviewPaging::ShowPage(int p) {
    if (p < 1 || p > pageCount_) return false;
    page_ = p;
    return true;
}

PreviewPaging::Move PreviewPaging::MoveTo(int page) {
    if (page == page_) return {page_, false};
    page_ = page;
    return {page_, true};
}

PreviewPaging::Move PreviewPaging::Previous() { return MoveTo(std::max(page_ - 1, 1)); }
PreviewPaging::Move PreviewPaging::Next() { return MoveTo(std::min(page_ + 1, pageCount_)); }
PreviewPaging::Move PreviewPaging::First() { return MoveTo(1); }
PreviewPaging::Move PreviewPaging::Last() { return MoveTo(pageCount_); }
PreviewPaging::Move PreviewPaging::Go(int typed) { return MoveTo(std::max(std::min(typed, pageCount_), 1)); }

// A short last page ends with the list: page 3 of 17 entries is [16, 17).
int PreviewPaging::EndEntry(int page, int entries) { return std::min(page * kPreviewCellCount, entries); }

namespace {

RECT PreviewRectAt(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

}  // namespace

PreviewStripLayout LayoutPreviewStrip(const RECT& client) {
    const int r = client.right;
    const int t = client.bottom - kPreviewStripHeight;
    PreviewStripLayout strip{};
    strip.cells = {client.left + 10, client.top, client.right - 10, client.bottom - kPreviewStripHeight};
    strip.go = PreviewRectAt(r - 56, t, 26, 22);
    strip.pageBox = PreviewRectAt(r - 84, t, 26, 22);
    strip.last = PreviewRectAt(r - 112, t, 26, 22);
    strip.next = PreviewRectAt(r - 140, t, 26, 22);
    strip.previous = PreviewRectAt(r - 168, t, 26, 22);
    strip.first = PreviewRectAt(r - 196, t, 26, 22);
    strip.pageCountValue = PreviewRectAt(r - 248, t + 4, 50, 18);
    strip.pageCountLabel = PreviewRectAt(r - 300, t + 4, 50, 18);
    strip.groupCountValue = PreviewRectAt(r - 352, t + 4, 50, 18);
    strip.groupCountLabel = PreviewRectAt(r - 404, t + 4, 50, 18);
    return strip;
}

PreviewCellLayout LayoutPreviewCell(const RECT& client) {
    // The 4 is the inset on both sides: a cell 164 wide gives h = 120, a picture 160 by 118.
    const int h = static_cast<int>(std::lround((client.right - client.left - 4) * 3 / 4.0));
    PreviewCellLayout cell{};
    cell.frame = client;
    cell.picture = {client.left + 2, client.top + 2, client.right - 2, client.top + h};
    cell.caption = {client.left, client.top + h, client.right, client.bottom};
    return cell;
}

PreviewWalkOrder::PreviewWalkOrder(int entries) : tried_(static_cast<size_t>(std::max(entries, 0))), left_(std::max(entries, 0)) {}

int PreviewWalkOrder::Next(int shownPage) {
    if (left_ == 0) return -1;
    const int entries = static_cast<int>(tried_.size());
    int next = -1;
    if (shownPage >= 1)
        for (int i = PreviewPaging::FirstEntry(shownPage); i < PreviewPaging::EndEntry(shownPage, entries); ++i)
            if (!tried_[static_cast<size_t>(i)]) {
                next = i;
                break;
            }
    // left_ above 0 means an untried entry exists, so the loop stops inside the list. The index
    // never has to go back, since tried entries stay tried. With 20 entries and page 2 on show
    // throughout, the order is 8 to 15, 0 to 7, 16 to 19.
    if (next < 0) {
        while (tried_[static_cast<size_t>(lowestUntried_)]) ++lowestUntried_;
        next = lowestUntried_;
    }
    tried_[static_cast<size_t>(next)] = true;
    --left_;
    return next;
}
