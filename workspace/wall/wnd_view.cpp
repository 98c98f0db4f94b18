/*
 * Turns a left-button drag on a video cell into a zoom selection that another thread can draw. The
 * mouse handlers edit state_ on the GUI thread, and Publish copies it whole into published_ under
 * the mutex. DrawZoomRect copies it out under the same lock and scales it to the picture at hand.
 * On release the selection goes to the cell's ApplyZoomRect before it is cleared; right clicks and
 * double clicks are passed to the cell as well.
 */
#include "workspace/wall/wnd_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "foundation/drawing_helpers.h"
#include "platform/gui/dc.h"
#include "platform/gui/window_helpers.h"
#include "workspace/wall/wnd_video.h"

// The corner of from is not subtracted, so selection must be relative to it. From 200 x 100 to 400
// x 300 the factors are 2 and 3, and {10, 10, 60, 40} becomes {20, 30, 120, 120}.
RECT ScaleRect(const RECT& from, const RECT& selection, int width, int height) {
    const double fromWidth = from.right - from.left;
    const double fromHeight = from.bottom - from.top;
    if (fromWidth <= 0 || fromHeight <= 0) return selection;
    const double sx = width / fromWidth;
    const double sy = height / fromHeight;
    return RECT{static_cast<LONG>(selection.left * sx), static_cast<LONG>(selection.top * sy),
                static_cast<LONG>(selection.right * sx), static_cast<LONG>(selection.bottom * sy)};
}

CWndView::CWndView(CWndVideo* cell) : VideoView(cell), cell_(cell) {}

void CWndView::Publish() {
    std::lock_guard<std::mutex> lock(publishedMutex_);
    published_ = state_;
}

void CWndView::SetZoomDrawEnabled(bool on) {
    state_.zoomDrawEnabled = on;
    Publish();
}

bool CWndView::IsZoomDrawEnabled() const { return state_.zoomDrawEnabled; }

void CWndView::DrawZoomRect(QPainter* painter, int width, int height, bool mirrored) const {
    ZoomDraw state;
    {
        std::lock_guard<std::mutex> lock(publishedMutex_);
        // Copying under the lock keeps the mutex free while the painter works.
        state = published_;
    }
    if (!state.hasSelection || !state.zoomDrawEnabled) return;
    const RECT r = ScaleRect(state.viewRect, state.selection, width, height);
    RECT drawn = r;
    // The edges swap roles so that left stays the smaller: at width 400, 20 to 120 becomes 280 to
    // 380.
    if (mirrored) drawn = RECT{width - r.right, r.top, width - r.left, r.bottom};
    gui::Dc dc(*painter);
    const gui::DcState saved = dc.State();
    dc.SetBkMode(gui::TRANSPARENT);
    dc.SelectPen(gui::Pen{gui::PenStyle::Solid, 1, kZoomRectColour});
    dc.SelectBrush(gui::Brush{true});
    dc.Rectangle(drawn);
    dc.RestoreState(saved);
}

void CWndView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        cell_->ShowContextMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    cell_->OnSelect();
    dragging_ = true;
    const QPoint at = event->position().toPoint();
    dragStart_ = POINT{at.x(), at.y()};
}

void CWndView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    state_.viewRect = gui::ClientRect(this);
    const QPoint at = event->position().toPoint();
    const RECT& v = state_.viewRect;
    // Outside the view the last selection stands, and a release there still uses it.
    if (at.x() < v.left || at.x() >= v.right || at.y() < v.top || at.y() >= v.bottom) return;
    const int x = at.x() - v.left;
    const int y = at.y() - v.top;
    // Both directions must reach the minimum: 40 by 3 pixels selects nothing, and dragging back
    // near the start drops the selection.
    state_.hasSelection = std::abs(x - dragStart_.x) >= kMinimumDrag && std::abs(y - dragStart_.y) >= kMinimumDrag;
    if (state_.hasSelection) {
        state_.selection = RECT{std::min<LONG>(dragStart_.x, x), std::min<LONG>(dragStart_.y, y),
                                std::max<LONG>(dragStart_.x, x), std::max<LONG>(dragStart_.y, y)};
    }
    Publish();
}

void CWndView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = false;
    if (state_.hasSelection) cell_->ApplyZoomRect(state_.selection, state_.viewRect);
    state_.hasSelection = false;
    Publish();
}

void CWndView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) cell_->OnToggleSingle();
}

void CWndView::resizeEvent(QResizeEvent* event) {
    VideoView::resizeEvent(event);
    RoundWindowCorners(this, 5, 5);
}
