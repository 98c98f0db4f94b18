/*
 * Keeps a strip of pre-rendered items and turns mouse, wheel and timer input into scrolling and
 * selection. A new size or direction goes through Relayout, which computes the frame, then the
 * item layout inside it, and then has Rebuild render at that size. Scrolling ends in SetScroll,
 * which limits offset_, the value that painting and hit testing share. SetScroll and EnsureVisible
 * post nothing, so an owner can call them in answer to a message without starting a loop. Items
 * added later appear after the next Rebuild.
 */
#include "ui/pickers/wnd_picker.h"

#include <QBuffer>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

#include "foundation/drawing_helpers.h"
#include "foundation/helpers/log.h"
#include "platform/gui/dc.h"
#include "platform/gui/file_text.h"
#include "platform/gui/gdi_types.h"
#include "platform/gui/window_helpers.h"

namespace {

constexpr COLORREF kPickerGround = RGB(242, 242, 242);

bool PickerRectHas(const RECT& rect, QPoint point) {
    return point.x() >= rect.left && point.x() < rect.right && point.y() >= rect.top && point.y() < rect.bottom;
}

RECT Shifted(const RECT& rect, int dx, int dy) {
    return RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

}  // namespace

CWndPicker::CWndPicker(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a button is down, and the hover frame
    // would not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    scrollTimer_.setInterval(kScrollPeriodMs);
    connect(&scrollTimer_, &QTimer::timeout, this, [this] { OnTimer(kScrollTimerId); });
}

// The cleared flag makes paintEvent skip the kept pictures; Rebuild sets it again.
void CWndPicker::ClearItems() {
    items_.clear();
    itemsShown_ = false;
}

void CWndPicker::Reset() {
    ClearItems();
    rendered_.clear();
    stripLength_ = 0;
    offset_ = 0;
    selected_ = 0;
    hover_ = 0;
}

PickerItem CWndPicker::GetItem(int index) const {
    return index >= 0 && index < GetCount() ? items_[size_t(index)] : PickerItem{};
}

void CWndPicker::SetNotify(const MessageTarget& target, UINT chosen, UINT selected, UINT scrolled) {
    notify_ = target;
    chosenMessage_ = chosen;
    selectedMessage_ = selected;
    scrolledMessage_ = scrolled;
}

void CWndPicker::Post(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != 0 && notify_.IsAlive()) PostAppMessage(notify_, message, wParam, lParam);
}

void CWndPicker::SetPrevArrowImages(const QString& normal, const QString& pressed) {
    if (normal.isEmpty() || pressed.isEmpty()) return;
    prevImage_ = normal;
    prevPressedImage_ = pressed;
}

void CWndPicker::SetNextArrowImages(const QString& normal, const QString& pressed) {
    if (normal.isEmpty() || pressed.isEmpty()) return;
    nextImage_ = normal;
    nextPressedImage_ = pressed;
}

void CWndPicker::SetArrowsShown(bool shown) {
    if (shown == arrowsShown_) return;
    arrowsShown_ = shown;
    update(gui::ToQRect(frame_.prevArrow));
    update(gui::ToQRect(frame_.nextArrow));
}

void CWndPicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relayout();
}

void CWndPicker::Relayout() {
    // Avoids rendering twice when the manager calls this after a setGeometry whose resize event
    // has already done the work. SetVertical stores an impossible size in laidOutFor_, so a change
    // of direction passes this test even at the same size.
    if (laidOutFor_ == size()) return;
    laidOutFor_ = size();
    frame_ = LayoutPickerFrame(gui::ClientRect(this), vertical_);
    LayoutPickerItems(frame_.itemArea, vertical_, layout_);
    Rebuild();
}

// Paints the ground, the image, the caption and last the border. An image that cannot be decoded
// leaves the ground showing, with caption and border still drawn.
QImage CWndPicker::RenderItem(const PickerItem& item) {
    QImage picture(layout_.itemWidth, layout_.itemHeight, QImage::Format_RGB32);
    picture.fill(gui::ToQColor(kPickerGround));
    gui::Dc dc(&picture);
    // Vertical items sit one pixel further right, horizontal ones two lower.
    const int dx = vertical_ ? 1 : 0;
    const int dy = vertical_ ? 0 : 2;
    const RECT image = Shifted(layout_.image, dx, dy);
    // Decoded at the size it is shown: readers that can (JPEG) skip the
    // detail; for the others the picture is cut down by sampling, as the
    // stretched drawing would.
    const QSize shown(image.right - image.left, image.bottom - image.top);
    // QBuffer takes new data only while closed, so the bytes go in before open. After a failed
    // read the buffer is empty and the reader returns a null image.
    QBuffer file;
    if (const auto bytes = gui::ReadFileBytes(item.imagePath, gui::kLargestPictureFile)) file.setData(*bytes);
    file.open(QIODevice::ReadOnly);
    QImageReader reader(&file);
    const bool scalesItself = reader.supportsOption(QImageIOHandler::ScaledSize);
    if (scalesItself) reader.setScaledSize(shown);
    QImage decoded = reader.read();
    if (!scalesItself && !decoded.isNull()) decoded = decoded.scaled(shown);
    ++decoded_;
    if (!decoded.isNull()) dc.DrawImage(decoded, image, false);
    static const QFont captionFont = CreateIconTitleFont(10, 400);
    dc.SelectFont(captionFont);
    dc.SetBkMode(gui::TRANSPARENT);
    dc.SetTextColor(RGB(40, 40, 40));
    dc.DrawText(item.caption, Shifted(layout_.caption, dx, dy), gui::DT_LEFT | gui::DT_VCENTER | gui::DT_SINGLELINE);
    FrameRectColor(dc, 0, 0, layout_.itemWidth, layout_.itemHeight, RGB(139, 139, 140));
    return picture;
}

void CWndPicker::Rebuild() {
    decoded_ = 0;
    if (!items_.empty()) {
        rendered_.clear();
        rendered_.reserve(items_.size());
        for (const PickerItem& item : items_) rendered_.push_back(RenderItem(item));
        stripLength_ = PickerStripLength(layout_, vertical_, GetCount());
    }
    itemsShown_ = true;
    update();
}

int CWndPicker::VisibleLength() const {
    const RECT& area = frame_.itemArea;
    return vertical_ ? area.bottom - area.top : area.right - area.left;
}

int CWndPicker::ItemSize() const { return vertical_ ? layout_.itemHeight : layout_.itemWidth; }

// Keeps the end of the strip from moving inside the area: a strip of 1000 pixels with 300 visible
// allows offsets 0 to 700. Callers that want the owner told must call PostScrolled themselves.
int CWndPicker::SetScroll(int offset) {
    const int visible = VisibleLength();
    if (visible >= stripLength_) return 0;
    offset = std::clamp(offset, 0, stripLength_ - visible);
    if (offset != offset_) {
        offset_ = offset;
        update(gui::ToQRect(frame_.itemArea));
    }
    return offset;
}

// Scrolls the least distance that shows the whole item. With 250 pixels visible and offset 0, an
// item from 300 to 400 moves the offset to 150; an item starting before the offset is aligned with
// the area's start. The index is clamped, so passing the item count means the last item.
void CWndPicker::EnsureVisible(int index) {
    if (items_.empty()) return;
    index = std::clamp(index, 0, GetCount() - 1);
    const int start = index * PickerPitch(layout_, vertical_);
    const int size = ItemSize();
    int offset = offset_;
    if (start >= offset) {
        if (offset + VisibleLength() < start + size) offset = start + size - VisibleLength();
    } else {
        offset = start;
    }
    SetScroll(offset);
}

// Counts how many item sizes fit, gaps left out, as a share of the list: 300 visible pixels and 10
// items of 100 give 3 / 10 = 0.3.
double CWndPicker::GetVisibleRatio() const {
    if (items_.empty() || layout_.itemWidth <= 0 || stripLength_ <= VisibleLength()) return 1.0;
    return (double(VisibleLength()) / ItemSize()) / GetCount();
}

// Selecting the current item again is silent, and an index outside the list is ignored, which
// mousePressEvent relies on.
void CWndPicker::SelectItem(int index) {
    if (index == selected_ || index < 0 || index >= GetCount()) return;
    selected_ = index;
    update(gui::ToQRect(frame_.itemArea));
    Post(selectedMessage_, WPARAM(index), 0);
}

// Moves the point into strip coordinates and divides by item size plus gap. With items 100 wide,
// the area starting at 20 and offset 150, x = 75 gives 205 / 101, item 2. The result can lie past
// the last item, so callers must allow for that.
int CWndPicker::HitTest(QPoint point) const {
    if (vertical_) return (point.y() + offset_ - frame_.itemArea.top) / (layout_.itemHeight + 2);
    return (point.x() + offset_ - frame_.itemArea.left) / (layout_.itemWidth + 1);
}

// Sends the items at the start and end of the visible part: offset 250, 300 visible and item size
// 100 give 2 and 5. The size test prevents a division by zero.
void CWndPicker::PostScrolled() {
    const int size = ItemSize();
    if (size <= 0) return;
    Post(scrolledMessage_, WPARAM(offset_ / size), LPARAM((VisibleLength() + offset_) / size));
}

void CWndPicker::StartArrowScrolling(bool forward) {
    // Set before the test, so a new press can change the direction while the timer is running.
    forward_ = forward;
    if (scrolling_) return;
    scrolling_ = true;
    scrollTimer_.start();
}

// The owner is told once, when arrow scrolling ends, not at each timer step.
void CWndPicker::StopArrowScrolling() {
    scrollTimer_.stop();
    scrolling_ = false;
    PostScrolled();
}

void CWndPicker::OnTimer(int id) {
    if (id != kScrollTimerId || !scrolling_) return;
    ScrollBy(forward_ ? kScrollStep : -kScrollStep);
    // Tested after the step, on the limited offset. When the whole strip fits, the forward limit
    // is zero or less, so the first tick already stops the timer.
    const bool atEnd = forward_ ? offset_ >= stripLength_ - VisibleLength() : offset_ <= 0;
    if (atEnd) StopArrowScrolling();
}

void CWndPicker::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    setFocus();
    const QPoint point = event->position().toPoint();
    if (arrowsShown_) {
        const bool prev = PickerRectHas(frame_.prevArrow, point);
        const bool next = PickerRectHas(frame_.nextArrow, point);
        if (prev || next) {
            (prev ? prevPressed_ : nextPressed_) = true;
            update(gui::ToQRect(prev ? frame_.prevArrow : frame_.nextArrow));
            StartArrowScrolling(next);
        }
        return;
    }
    if (!PickerRectHas(frame_.itemArea, point)) return;
    const int hit = HitTest(point);
    // A hit beyond the last item scrolls to that item but selects nothing, since EnsureVisible
    // clamps the index and SelectItem refuses it.
    EnsureVisible(hit);
    SelectItem(hit);
}

void CWndPicker::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    CLog::Write(CLog::GetInstance(), 2, "CWndPicker::OnLButtonUp");
    if (prevPressed_) update(gui::ToQRect(frame_.prevArrow));
    if (nextPressed_) update(gui::ToQRect(frame_.nextArrow));
    prevPressed_ = nextPressed_ = false;
    // Reaching an end has already stopped the timer and posted; the test prevents a second
    // message.
    if (scrolling_) StopArrowScrolling();
}

// Qt's own handler would run the press again; the press before the double
// click has already acted.
void CWndPicker::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && PickerRectHas(frame_.itemArea, event->position().toPoint()))
        Post(chosenMessage_, WPARAM(selected_), 0);
}

void CWndPicker::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (prevPressed_ && !PickerRectHas(frame_.prevArrow, point)) prevPressed_ = false;
    if (nextPressed_ && !PickerRectHas(frame_.nextArrow, point)) nextPressed_ = false;
    if (!PickerRectHas(frame_.itemArea, point)) return;
    const int hit = HitTest(point);
    if (hit == hover_) return;
    hover_ = hit;
    update(gui::ToQRect(frame_.itemArea));
}

void CWndPicker::wheelEvent(QWheelEvent* event) {
    event->accept();
    const int delta = event->angleDelta().y();
    if (delta == 0) return;
    // Only the sign of the delta counts: the two steps below move up to 40 pixels per event.
    const int step = delta < 0 ? kScrollStep : -kScrollStep;
    ScrollBy(step);
    ScrollBy(step);
    PostScrolled();
}

// With a pitch of 101 and offset 250, item 3 starts 303 - 250 = 53 pixels into the area. A partly
// hidden first item gets a negative start, which the clip in paintEvent cuts off.
RECT CWndPicker::ItemFrameInArea(int index) const {
    const int p = index * PickerPitch(layout_, vertical_) - offset_;
    const RECT& area = frame_.itemArea;
    if (vertical_) return RECT{area.left, area.top + p, area.left + layout_.itemWidth, area.top + p + layout_.itemHeight};
    return RECT{area.left + p, area.top, area.left + p + layout_.itemWidth, area.top + layout_.itemHeight};
}

void CWndPicker::DrawArrow(gui::Dc& dc, const RECT& rect, bool pressed, const QString& normal, const QString& held) {
    if (!normal.isEmpty() && !held.isEmpty()) {
        DrawBitmapFile(dc, pressed ? held : normal, rect);
        return;
    }
    FillRectColor(dc, rect, pressed ? RGB(124, 124, 124) : RGB(73, 73, 73));
    FrameRoundRectColor(dc, rect, 2, 2, pressed ? RGB(166, 166, 166) : RGB(99, 99, 99));
}

void CWndPicker::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    FillRectColor(dc, gui::ClientRect(this), kPickerGround);
    if (arrowsShown_) {
        DrawArrow(dc, frame_.prevArrow, prevPressed_, prevImage_, prevPressedImage_);
        DrawArrow(dc, frame_.nextArrow, nextPressed_, nextImage_, nextPressedImage_);
    }
    if (!itemsShown_ || rendered_.empty()) return;
    const RECT& area = frame_.itemArea;
    dc.SetClipRect(&area);
    const int pitch = PickerPitch(layout_, vertical_);
    // Only items in view are copied: pitch 101, offset 250 and 300 visible give items 2 to 5. The
    // bound comes from rendered_, which can outlive items_.
    const int first = std::max(0, offset_ / pitch);
    const int last = std::min(int(rendered_.size()) - 1, (offset_ + VisibleLength()) / pitch);
    for (int i = first; i <= last; ++i) dc.DrawImage(rendered_[size_t(i)], ItemFrameInArea(i), false);
    // The selection is drawn second, so its red frame covers the hover frame when both mark the
    // same item.
    for (const auto& [index, colour] : {std::pair{hover_, RGB(40, 40, 40)}, std::pair{selected_, RGB(255, 0, 0)}}) {
        if (index < first || index > last) continue;
        const RECT frame = ItemFrameInArea(index);
        FrameRectColor(dc, frame.left, frame.top, frame.right, frame.bottom, colour);
    }
    dc.SetClipRect(nullptr);
}
