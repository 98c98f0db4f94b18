/*
 * Draws a seek bar and turns mouse input into positions, which are posted to the notify target. A
 * pointer position goes through PosFromPoint and SetPos, which clamps it and asks for a repaint.
 * paintEvent records the fraction and client rectangle it drew, and OffsetPos reads them to choose
 * what to repaint. A move without a drag starts a hover wait made of a single-shot timer and an
 * application-wide event filter. Whichever acts first settles it: the timer posts the hover
 * message, an input event cancels it.
 */
#include "ui/skin/static_progress.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>

#include <algorithm>

#include "app/setting.h"
#include "foundation/drawing_helpers.h"
#include "foundation/helpers/debug_output.h"
#include "platform/gui/dc.h"
#include "platform/gui/window_helpers.h"
#include "ui/skin/cursor_table.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/layout/toolkit_messages.h"

namespace {
constexpr COLORREF kBarGround = RGB(242, 242, 242);
}

// Watches the whole application while a hover wait runs: the first mouse or
// key event anywhere ends the wait and then goes on to its receiver.
class CStaticProgress::HoverFilter final : public QObject {
public:
    HoverFilter(CStaticProgress& bar, unsigned serial) : bar_(bar), serial_(serial) {
        qApp->installEventFilter(this);
    }
    ~HoverFilter() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseMove:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::KeyPress:
                // Ends the wait after this call returns: the filter may not
                // delete itself while Qt is still calling it.
                if (!ended_)
                    QMetaObject::invokeMethod(&bar_, [bar = &bar_, serial = serial_] { bar->EndHoverWaitOf(serial); },
                                              Qt::QueuedConnection);
                // Set at once, ahead of the queued call: OnTimer then ignores a timeout that comes
                // in between, and further events queue nothing more.
                ended_ = true;
                break;
            default:
                break;
        }
        return false;
    }

    bool Ended() const { return ended_; }

private:
    CStaticProgress& bar_;
    const unsigned serial_;
    bool ended_ = false;
};

CStaticProgress::CStaticProgress(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt reports moves only while a button is down, and no hover wait would ever
    // start.
    setMouseTracking(true);
    hoverTimer_.setSingleShot(true);
    hoverTimer_.setInterval(kHoverWaitMs);
    connect(&hoverTimer_, &QTimer::timeout, this, [this] { OnTimer(kHoverTimerId); });
}

// Defined here because destroying the unique_ptr needs the complete HoverFilter type, which the
// header only declares.
CStaticProgress::~CStaticProgress() = default;

void CStaticProgress::SetRange(int a, int b) {
    if (a == b) {
        minimum_ = 1;
        maximum_ = 100;
        return;
    }
    // The stored ends are always strictly ordered, so dividing by their difference cannot divide
    // by zero. The position is not moved into the new range, which is one reason PaintedFraction
    // clamps.
    minimum_ = std::min(a, b);
    maximum_ = std::max(a, b);
}

void CStaticProgress::GetRange(int* minimum, int* maximum) const {
    if (minimum) *minimum = minimum_;
    if (maximum) *maximum = maximum_;
}

BOOL CStaticProgress::SetPos(int pos) {
    if (minimum_ > maximum_) return FALSE;
    position_ = std::clamp(pos, minimum_, maximum_);
    update();
    return TRUE;
}

BOOL CStaticProgress::SetStep(int step) {
    if (step <= 0) return FALSE;
    step_ = step;
    return TRUE;
}

BOOL CStaticProgress::OffsetPos(int delta) {
    position_ += delta;
    BOOL result = TRUE;
    // In the range 1..100, position 98 moved by 5 becomes 100 and the answer is FALSE.
    if (position_ > maximum_) {
        position_ = maximum_;
        result = FALSE;
    }
    // The part right of the fill edge as last drawn.
    const int width = lastClient_.right - lastClient_.left;
    const int edge = int(float(width) * fillFraction_);
    update(QRect(QPoint(lastClient_.left + edge, lastClient_.top),
                 QPoint(lastClient_.right - 1, lastClient_.bottom - 1)));
    return result;
}

void CStaticProgress::SetBarImages(const QString& trackPath, const QString& fillPath) {
    if (trackPath.isNull() || fillPath.isNull()) return;
    track_ = LoadBitmapFile(trackPath);
    fill_ = LoadBitmapFile(fillPath);
}

void CStaticProgress::SetThumbImage(const QString& path) {
    if (path.isEmpty()) return;
    QImage loaded = LoadBitmapFile(path);
    if (!loaded.isNull()) thumb_ = std::move(loaded);
}

QString CStaticProgress::ResourceBitmapPath(int id) {
    // The parts are joined without a separator, so the theme folder must end in one: id 7 gives
    // the folder followed by "res/7.bmp".
    return CSetting::GetInstance()->GetThemeFolder() + QStringLiteral("res/") + QString::number(id) +
           QStringLiteral(".bmp");
}

void CStaticProgress::SetBarBitmaps(int trackId, int fillId) {
    SetBarImages(ResourceBitmapPath(trackId), ResourceBitmapPath(fillId));
}

void CStaticProgress::SetThumbBitmap(int id) { thumb_ = LoadBitmapFile(ResourceBitmapPath(id)); }

void CStaticProgress::SetTooltipText(const QString& text) {
    if (!text.isNull()) setToolTip(text);
}

int CStaticProgress::PosFromPoint(QPoint point) const {
    const RECT client = gui::ClientRect(this);
    const int width = client.right - client.left;
    // A bar without width answers 0 even when the range excludes it; SetPos then clamps that to
    // the range.
    if (width <= 0) return 0;
    const int x = std::min(point.x(), int(client.right));
    const double fraction = double(x - client.left) / width;
    // Truncates: in a bar 200 wide with range 1..100, x = 50 gives 99 × 0.25 + 1 = 25.75, hence
    // 25. Points left of the bar give a value under the minimum, which the next line raises.
    const int pos = int(double(maximum_ - minimum_) * fraction + minimum_);
    return std::max(std::min(pos, maximum_), minimum_);
}

// The initial position 0 in the initial range 1..100 gives -1/99, which is painted as 0.
double CStaticProgress::PaintedFraction() const {
    if (maximum_ == minimum_) return 0;
    // The stored position may lie below the minimum (OffsetPos has no lower
    // clamp); the picture never fills less than nothing or more than all.
    return std::clamp(double(float(position_ - minimum_) / float(maximum_ - minimum_)), 0.0, 1.0);
}

void CStaticProgress::paintEvent(QPaintEvent*) {
    fillFraction_ = float(position_ - minimum_) / float(maximum_ - minimum_);
    const RECT client = gui::ClientRect(this);
    lastClient_ = client;
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    const float fraction = float(PaintedFraction());

    gui::Dc dc(this);
    FillRectColor(dc, client, kBarGround);
    if (!track_.isNull()) dc.DrawImage(track_, client, false);

    const int fillWidth = int(float(width) * fraction);
    // The picture is cut by the same fraction as the bar, so the fill is uncovered rather than
    // squeezed: at 0.5, the left 50 columns of a 100-pixel picture cover the left 100 pixels of a
    // 200-pixel bar.
    const int sourceWidth = int(fraction * float(fill_.width()));
    if (!fill_.isNull() && fillWidth > 0 && sourceWidth > 0)
        dc.DrawImage(fill_.copy(0, 0, sourceWidth, fill_.height()),
                     RECT{0, 0, fillWidth, height}, false);

    if (!thumb_.isNull()) {
        const int centre = int(float(width) * fraction);
        const int thumbWidth = thumb_.width();
        // The thumb is centred on the fill edge, then pushed back inside the bar. With a width of
        // 200 and a thumb of 20, fraction 0 gives x = -10, corrected to 0, and fraction 1 gives a
        // right edge of 210, so x becomes 180.
        int x = centre - thumbWidth / 2;
        const int right = centre + thumbWidth / 2;
        if (x < 0) x = 0;
        if (right > client.right) x = client.right - thumbWidth;
        RECT place{x, 0, x + thumbWidth, height};
        // A thumb lower than the bar keeps its height and is centred: 10 in a bar of 20 spans 5 to
        // 15. Otherwise it gets the bar's full height.
        if (thumb_.height() < height) {
            place.top = (height - thumb_.height()) / 2;
            place.bottom = place.top + thumb_.height();
        }
        dc.DrawImage(thumb_, place, false);
    }
}

void CStaticProgress::ShowDragCursor() {
    // An id without a matching shape leaves the present cursor in place.
    if (const auto shape = CursorFromResourceId(dragCursor_)) setCursor(*shape);
}

void CStaticProgress::Post(UINT message, int position) {
    if (notify_.IsAlive()) PostAppMessage(notify_, message, WPARAM(GetDlgCtrlID(this)), LPARAM(position));
}

void CStaticProgress::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // The press moves the position but posts nothing; the target hears of it from the next move or
    // the release.
    SetPosFromPoint(event->position().toPoint());
    DebugPrintf("begin drag\r\n");
    dragging_ = true;
    if (dragCursor_) ShowDragCursor();
}

void CStaticProgress::mouseMoveEvent(QMouseEvent* event) {
    if (dragCursor_) ShowDragCursor();
    const QPoint point = event->position().toPoint();
    // Qt keeps sending moves to the pressed widget even outside its area, and PosFromPoint holds
    // those at the ends of the range. No hover wait starts during a drag.
    if (dragging_) {
        SetPosFromPoint(point);
        Post(WM_PROGRESS_SEEKING, position_);
        DebugPrintf("draging\r\n");
        return;
    }
    StartHoverWait(point);
}

void CStaticProgress::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    dragging_ = false;
    DebugPrintf("end drag\r\n");
    // Reports the position left by the last press or move; the release point itself is not
    // evaluated.
    Post(WM_PROGRESS_SEEKED, position_);
    setCursor(Qt::ArrowCursor);
}

void CStaticProgress::leaveEvent(QEvent* event) {
    EndHoverWait();
    QWidget::leaveEvent(event);
}

void CStaticProgress::StartHoverWait(QPoint point) {
    // A wait ended by this very move is over before the new one starts.
    hoverFilter_.reset();
    hoverPoint_ = point;
    hoverTimer_.start();
    // Each move starts the full wait again under a new serial. If a move ends wait 4, the filter
    // queues an end for 4 before this widget receives the move and starts wait 5; when the queued
    // call runs, 4 no longer matches and wait 5 survives.
    hoverFilter_ = std::make_unique<HoverFilter>(*this, ++hoverSerial_);
}

void CStaticProgress::EndHoverWait() {
    hoverTimer_.stop();
    hoverFilter_.reset();
}

void CStaticProgress::EndHoverWaitOf(unsigned serial) {
    // A queued end from an earlier wait must not end the one that replaced it.
    if (serial == hoverSerial_) EndHoverWait();
}

void CStaticProgress::OnTimer(int id) {
    // An input event may already have ended the wait while its queued clean-up is still pending;
    // such a timeout must post nothing.
    if (id != kHoverTimerId || !hoverFilter_ || hoverFilter_->Ended()) return;
    hoverTimer_.stop();
    hoverFilter_.reset();
    if (notify_.IsAlive())
        PostAppMessage(notify_, WM_PROGRESS_HOVER, WPARAM(GetDlgCtrlID(this)), LPARAM(PosFromPoint(hoverPoint_)));
}
