/*
 * Maps a position in a range to a thumb and mouse input back to a position. Press, drag and wheel
 * handlers first call SetPos and then Post, which sends the stored position. SetPos itself posts
 * nothing, so the owner can move the thumb without hearing back. Painting goes through the virtual
 * DrawTrack and DrawThumb, so a subclass can change the look and keep the behaviour.
 */
#include "ui/pickers/wnd_picker_slider.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

#include "foundation/drawing_helpers.h"
#include "platform/gui/dc.h"
#include "platform/gui/window_helpers.h"
#include "ui/skin/cursor_table.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/pickers/picker_geometry.h"

CWndPickerSlider::CWndPickerSlider(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

void CWndPickerSlider::SetRange(int minimum, int maximum) {
    if (maximum <= minimum) return;
    minimum_ = minimum;
    maximum_ = maximum;
}

void CWndPickerSlider::SetPos(int position) {
    if (position == position_) return;
    position_ = std::clamp(position, minimum_, maximum_);
    update();
}

void CWndPickerSlider::SetVertical(bool vertical) {
    if (vertical == vertical_) return;
    vertical_ = vertical;
    update();
}

void CWndPickerSlider::SetThumbRatio(double ratio) {
    // Limited before the comparison, so a repeated 1.0 is stored as 0.99 once and causes no
    // further repaint. Values at or below 0.00001 become 0.01.
    if (ratio > 0.99) ratio = 0.99;
    if (ratio <= 0.00001) ratio = 0.01;
    if (ratio == ratio_) return;
    ratio_ = ratio;
    update();
}

void CWndPickerSlider::SetNotify(const MessageTarget& target, UINT positionSet, UINT dragged) {
    notify_ = target;
    positionSetMessage_ = positionSet;
    draggedMessage_ = dragged;
}

double CWndPickerSlider::Fraction() const {
    // A position of 15 in the range 10 to 30 gives 5 / 20 = 0.25; an empty range gives 0 instead
    // of dividing by zero.
    return maximum_ == minimum_ ? 0 : double(position_ - minimum_) / (maximum_ - minimum_);
}

RECT CWndPickerSlider::ThumbRect() const {
    return SliderThumbRect(gui::ClientRect(this), Fraction(), ratio_, vertical_);
}

int CWndPickerSlider::PosFromPoint(QPoint point) const {
    return SliderPosFromPoint(gui::ClientRect(this), ThumbRect(), point.x(), point.y(), minimum_, maximum_,
                              vertical_);
}

void CWndPickerSlider::Post(UINT message) {
    if (message != 0 && notify_.IsAlive())
        PostAppMessage(notify_, message, WPARAM(GetDlgCtrlID(this)), LPARAM(position_));
}

void CWndPickerSlider::ShowCursor() {
    if (const auto shape = CursorFromResourceId(cursorId_)) setCursor(*shape);
}

void CWndPickerSlider::DrawTrack(gui::Dc& dc, int left, int top, int right, int bottom, bool) {
    if (maximum_ >= minimum_) FillRectColor(dc, RECT{left, top, right, bottom}, RGB(242, 242, 242));
}

void CWndPickerSlider::DrawThumb(gui::Dc& dc, const RECT& thumb, bool vertical) {
    const int corner = vertical ? 6 : 8;
    FillRoundRectColor(dc, thumb, corner, corner, RGB(195, 218, 233));
    FrameRoundRectColor(dc, thumb, corner, corner, RGB(176, 202, 218));
}

void CWndPickerSlider::paintEvent(QPaintEvent*) {
    const RECT client = gui::ClientRect(this);
    if (client.right <= client.left || client.bottom <= client.top) return;
    gui::Dc dc(this);
    DrawTrack(dc, client.left, client.top, client.right, client.bottom, vertical_);
    DrawThumb(dc, ThumbRect(), vertical_);
}

void CWndPickerSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    setFocus();
    ShowCursor();
    dragging_ = true;
    // The thumb jumps to the pressed point at once. Post must follow, since it reads position_.
    SetPos(PosFromPoint(event->position().toPoint()));
    Post(positionSetMessage_);
}

void CWndPickerSlider::mouseMoveEvent(QMouseEvent* event) {
    ShowCursor();
    // With mouse tracking on, moves also arrive with no button held; they update the cursor but
    // must not move the thumb.
    if (!dragging_) return;
    SetPos(PosFromPoint(event->position().toPoint()));
    Post(draggedMessage_);
}

void CWndPickerSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    dragging_ = false;
    if (cursorId_) setCursor(Qt::ArrowCursor);
}

void CWndPickerSlider::wheelEvent(QWheelEvent* event) {
    event->accept();
    const int delta = event->angleDelta().y();
    if (delta == 0) return;
    const double step = maximum_ * 0.02 + 1;
    // The step is 2% of the maximum plus 1, and the result is truncated: with maximum 100,
    // position 50 goes to 47 or 53. A target outside the range is dropped, not clamped, and
    // nothing is posted.
    const int target = int(delta > 0 ? position_ - step : position_ + step);
    if (target < minimum_ || target > maximum_) return;
    SetPos(target);
    Post(positionSetMessage_);
}
