/*
 * Moves, shows and hides a list of windows after a layout mode, either as a grid or with one
 * window filling the rectangle. Arrange filters out unchanged requests, ArrangeNow gets the
 * rectangles from PlaceCells and gives them to the windows in list order, and Resize follows
 * whichever of the two views gridState_ names. Windows are to be added before an arrange that
 * moves them, since an empty list places nothing.
 */
#include "workspace/wall/arrange_window.h"

#include <QWidget>
#include <algorithm>

#include "platform/gui/window_helpers.h"
#include "workspace/wall/arrange_layout.h"

namespace {

bool ArrangeRectEmpty(const RECT& rect) { return rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0; }

bool ArrangeSameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void MoveToCell(QWidget* window, const RECT& rect) {
    gui::MoveWindow(window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

}  // namespace

// Each mode has room for the top of its range, such as 32 windows in mode 71. Counts below 2 or
// above 64 fall through to 10.
int ModeForChannelCount(int channels) {
    if (channels >= 2 && channels <= 4) return 20;
    if (channels >= 5 && channels <= 9) return 30;
    if (channels >= 10 && channels <= 16) return 40;
    if (channels >= 17 && channels <= 25) return 50;
    if (channels >= 26 && channels <= 32) return 71;
    if (channels >= 33 && channels <= 64) return 80;
    return 10;
}

void CArrangeWindow::AddWindow(QWidget* window, bool unique) {
    if (unique && std::find(windows_.begin(), windows_.end(), window) != windows_.end()) return;
    windows_.push_back(window);
}

void CArrangeWindow::Arrange(const RECT& rect, int mode, int showCmd, bool move, bool force, int forcedColumns,
                             int forcedRows) {
    // A forced call is not compared, because the forced counts of the previous layout are not
    // stored.
    if (!force && mode == currentMode_ && ArrangeSameRect(rect, rect_)) return;
    ArrangeNow(rect, mode, showCmd, move, force, forcedColumns, forcedRows);
}

void CArrangeWindow::ArrangeNow(const RECT& rect, int mode, int showCmd, bool move, bool force,
                                int forcedColumns, int forcedRows) {
    rememberedMode_ = currentMode_ = mode;
    // The zeroed rect_ differs from every real rectangle, so the unchanged test in Arrange lets
    // the next real one through.
    if (ArrangeRectEmpty(rect) || (move && windows_.empty())) {
        // Nothing can be placed yet (a window not laid out the first time):
        // the mode holds, and the first Resize to a real rectangle places it.
        rect_ = RECT{};
        cellRects_.clear();
        return;
    }
    rect_ = rect;
    cellRects_ = arrange::PlaceCells(rect, mode, force, forcedColumns, forcedRows);
    // Without move the rectangles are still recorded for GetCellRect, but no window is touched.
    if (!move) return;
    // All are hidden first, so windows beyond the layout's cells, or before its first window, stay
    // hidden.
    for (QWidget* window : windows_) window->setVisible(false);
    const bool merged = !force && arrange::LayoutOf(mode).merge != nullptr;
    // In mode 21 this is 4, so cells 0 to 3 take windows_[4] to windows_[7].
    const int first = merged ? 0 : arrange::FirstPlacedWindow(mode);
    for (size_t k = 0; k < cellRects_.size(); ++k) {
        const size_t index = k + static_cast<size_t>(first);
        if (index >= windows_.size()) break;
        MoveToCell(windows_[index], cellRects_[k]);
        windows_[index]->setVisible(showCmd != kHide);
    }
}

void CArrangeWindow::Resize(const RECT& rect, int showCmd) {
    if (gridState_ == 1) {
        Arrange(rect, currentMode_, showCmd, true, false, 0, 0);
        return;
    }
    // ShowSingle leaves rect_ alone; it is stored afterwards so that ToggleSingle rebuilds the
    // grid at the new size.
    ShowSingle(rect, singleIndex_);
    rect_ = rect;
}

void CArrangeWindow::ToggleSingle(int index) {
    if (currentMode_ == 10) return;
    if (gridState_ == 1) {
        if (windows_.empty()) return;
        for (QWidget* window : windows_) window->setVisible(false);
        ShowSingle(rect_, index);
    } else {
        // Rebuilt even though mode and rectangle are unchanged; force would
        // drop the merge table, so the unchanged test is bypassed instead.
        ArrangeNow(rect_, rememberedMode_, kShow, true, false, 0, 0);
    }
    gridState_ = 1 - gridState_;
}

void CArrangeWindow::ShowSingle(const RECT& rect, int index) {
    if (ArrangeRectEmpty(rect) || index < 0 || static_cast<size_t>(index) >= windows_.size()) return;
    QWidget* window = windows_[static_cast<size_t>(index)];
    gui::MoveWindow(window, rect.left + 1, rect.top + 1, rect.right - rect.left - 2, rect.bottom - rect.top - 2);
    window->setVisible(true);
    // Remembered for Resize, and only once the index has passed the checks above.
    singleIndex_ = index;
    for (QWidget* other : windows_) {
        if (other != window) other->setVisible(false);
    }
}

int CArrangeWindow::GetLayout(int mode, Layout* out) {
    const arrange::LayoutMode layout = arrange::LayoutOf(mode);
    if (out != nullptr) *out = Layout{layout.merge, layout.columns, layout.rows};
    return layout.windows;
}

// The index counts placed rectangles, not list entries: in mode 21 index 0 belongs to windows_[4].
RECT CArrangeWindow::GetCellRect(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= cellRects_.size()) return RECT{};
    return cellRects_[static_cast<size_t>(index)];
}
