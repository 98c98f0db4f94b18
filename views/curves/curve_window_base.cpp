/*
 * Draws a time chart and keeps its cursor, ruler and sliders in step with one time scale,
 * timeScale_, which holds the visible range and the current second. The wheel, the horizontal
 * slider, the mouse and the play position each change that scale first, and the code then carries
 * the result to whatever depends on it: the cursor's x, the slider, the range hook, the label or a
 * repaint. RecalcLayout derives the fixed rectangles from the window size, and MoveCursor adds
 * those that travel with the cursor. Subclasses fill in the series and the cursor text through
 * virtual methods called from painting and from these updates.
 */
#include "views/curves/curve_window_base.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cstring>

#include "app/setting.h"
#include "foundation/drawing_helpers.h"
#include "foundation/helpers/time_helpers.h"
#include "platform/core/clock.h"
#include "platform/gui/dc.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/layout/toolkit_messages.h"
#include "ui/pickers/wnd_slider_ex.h"

namespace {

constexpr int kSliderBand = 12;
constexpr int kVertSliderBand = 12;

QRect ToQt(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

bool InsideInclusive(const RECT& r, POINT p) { return PointInRect(r.left, r.top, r.right, r.bottom, p.x, p.y); }

}  // namespace

CurveFileTime::CurveFileTime() { GetLocalTime(&startTime); }

void CurveFileTime::Set(const ZIDERO_FILE_INFO& info) {
    startTime = info.start;
    // Whole seconds since midnight; the milliseconds are dropped. 08:30:15 gives 28800 + 1800 + 15
    // = 30615.
    startSecond = startTime.wHour * 3600 + startTime.wMinute * 60 + startTime.wSecond;
    // The record is packed: copy the timestamp out rather than bind to it.
    uint64_t first = 0;
    std::memcpy(&first, reinterpret_cast<const char*>(&info) + offsetof(ZIDERO_FILE_INFO, firstPts), sizeof first);
    firstTimestamp = first;
    lengthMs = info.durationMs;
}

int SampleSecond(const CurveFileTime& fileTime, uint64_t timestamp) {
    // The signed cast lets a sample earlier than the first timestamp count backwards instead of
    // becoming a huge number. With a start at 30615, 2,500,000 µs later gives 30617 and 500,000 µs
    // earlier gives 30614. Nothing wraps at midnight: two seconds after 86399 is 86401.
    const int64_t elapsed = static_cast<int64_t>(timestamp - fileTime.firstTimestamp);
    return static_cast<int>(fileTime.startSecond + elapsed / 1e6);
}

QString TimeOfDayText(const CurveFileTime& fileTime, double second) {
    // The start's date is kept and only its clock is set to zero, so the seconds are added to that
    // day's midnight. The fraction of the second is cut off first.
    SYSTEMTIME midnight = fileTime.startTime;
    midnight.wHour = midnight.wMinute = midnight.wSecond = midnight.wMilliseconds = 0;
    SYSTEMTIME at{};
    SystemTimeAddSecondsFt(&at, midnight, static_cast<int64_t>(static_cast<int>(second)));
    return QString::asprintf("%02d:%02d:%02d", at.wHour, at.wMinute, at.wSecond);
}

CWndCurveBase::CWndCurveBase(QWidget* parent)
    : QWidget(parent),
      MessageReceiver(this),
      horzSlider_(new CWndSliderEx(this)),
      vertSlider_(new CWndPickerSlider(this)) {
    const QString theme = CSetting::GetInstance()->GetThemeFolder();
    const QString slider = theme + QStringLiteral("slider/");
    SetDlgCtrlID(horzSlider_, kHorzSliderId);
    // The slider counts seconds of the day, and its position stands for the end of the visible
    // range, not for its start or the cursor.
    horzSlider_->SetRange(0, CDrawTimeScale::kDaySeconds);
    horzSlider_->SetThumbRatio(1.0);
    horzSlider_->SetVertical(false);
    horzSlider_->SetTrackImages(slider + "slider_bk_left.jpg", slider + "slider_bk_mid.jpg",
                                slider + "slider_bk_right.jpg");
    horzSlider_->SetThumbImages(slider + "slider_thumb_left.png", slider + "slider_thumb_mid.png",
                                slider + "slider_thumb_right.png");
    SetDlgCtrlID(vertSlider_, kVertSliderId);
    vertSlider_->SetVertical(true);
    vertSlider_->SetRange(0, 4);
    vertSlider_->SetThumbRatio(1.0);
    vertSlider_->hide();
    // Both sliders report to this window with the same two messages; OnSliderMessage tells them
    // apart by the control id.
    for (CWndPickerSlider* each : {static_cast<CWndPickerSlider*>(horzSlider_), vertSlider_})
        each->SetNotify(Target(), WM_PICKER_SLIDER_SET, WM_PICKER_SLIDER_DRAG);
    OnMessage(WM_PICKER_SLIDER_SET, [this](AppMessage& m) { return OnSliderMessage(m, false); });
    OnMessage(WM_PICKER_SLIDER_DRAG, [this](AppMessage& m) { return OnSliderMessage(m, true); });
    thumbImage_.LoadFile(theme + QStringLiteral("curve/time_scale_thumb.png"));
    levelLabelTimer_.setInterval(500);
    QObject::connect(&levelLabelTimer_, &QTimer::timeout, this, [this] { OnTimer(kLevelLabelTimer); });
    RecalcLayout();
}

CWndCurveBase::~CWndCurveBase() { levelLabelTimer_.stop(); }

// The default draws just a rounded frame; a subclass overrides it to draw its series between the
// two seconds.
void CWndCurveBase::DrawCurves(gui::Dc& dc, const RECT& plot, double, double) {
    FrameRoundRectColor(dc, plot, 7, 7, RGB(0, 0, 0));
}

void CWndCurveBase::OnVisibleRangeChanged(double, double) {}

QString CWndCurveBase::FormatCursorText(double, const POINT*) { return timeScale_.GetCurrentText(); }

void CWndCurveBase::DrawBackground(gui::Dc& dc, const RECT& client) {
    // The upper 40 percent is plain white and the shade starts below it: at a height of 200 the
    // split is at 80.
    const int split = client.top + static_cast<int>((client.bottom - client.top) * 0.4);
    FillRectColor(dc, RECT{client.left, client.top, client.right, split}, RGB(255, 255, 255));
    dc.GradientFillV(RECT{client.left, split, client.right, client.bottom}, RGB(255, 255, 255), 0xE8E8E8);
}

void CWndCurveBase::OnPlotDoubleClick(double, const POINT*) {}

void CWndCurveBase::OnVerticalScroll(int) {}

void CWndCurveBase::Invalidate(const RECT& rect) {
    // Empty rectangles are skipped, as the thumb and text rectangles are before the first layout.
    if (rect.right > rect.left && rect.bottom > rect.top) update(ToQt(rect));
}

// All fixed rectangles follow from the size, the left margin and whether the vertical slider is
// shown. At 600 by 200 with margin 70 and no vertical slider, the chart spans x 70 to 590 and y 4
// to 178, the ruler y 6 to 26, the plot y 30 to 178 and the slider band y 188 to 200.
void CWndCurveBase::RecalcLayout() {
    const RECT c{0, 0, width(), height()};
    if (c.right <= 0 || c.bottom <= 0) return;
    const int hs = kSliderBand;
    const int vs = showVertSlider_ ? kVertSliderBand : 0;
    const int m = leftMargin_;
    frameRect_ = RECT{c.left, c.top, c.right - vs - 10, c.bottom - hs};
    chartRect_ = RECT{c.left + m, c.top + 4, c.right - vs - 10, c.bottom - hs - 10};
    const int xc = (chartRect_.left + chartRect_.right) / 2;
    // The cursor's time stands in the free band between the chart and the
    // slider, where no series draws, so that it covers no lane or curve.
    cursorTextRect_.top = chartRect_.bottom;
    cursorTextRect_.bottom = c.bottom - hs;
    rulerRect_ = RECT{chartRect_.left, chartRect_.top + 2, chartRect_.right, chartRect_.top + 22};
    cornerRect_ = RECT{c.right - vs - 10, c.top, c.right, rulerRect_.bottom};
    plotRect_ = RECT{chartRect_.left, rulerRect_.bottom + 4, chartRect_.right, chartRect_.bottom};
    levelLabelRect_ = RECT{xc - 30, plotRect_.top + 10, xc + 30, plotRect_.bottom - 10};
    sliderBandRect_ = RECT{c.left, c.bottom - hs, c.right, c.bottom};
    horzSlider_->setGeometry(sliderBandRect_.left + 1, sliderBandRect_.top,
                             sliderBandRect_.right - sliderBandRect_.left - 2,
                             sliderBandRect_.bottom - 2 - sliderBandRect_.top);
    if (showVertSlider_) {
        const int left = c.right - 10 - vs + 4;
        vertSlider_->setGeometry(left, rulerRect_.bottom, c.right - 10 - left, chartRect_.bottom - rulerRect_.bottom);
    }
    // Last, because the thumb's top and bottom come from the ruler and chart rectangles just set,
    // and the text's left and right are set there too.
    MoveCursor(cursorX_);
    update();
}

void CWndCurveBase::SetLeftMargin(int pixels) {
    if (pixels == leftMargin_) return;
    leftMargin_ = pixels;
    RecalcLayout();
}

void CWndCurveBase::SetShowVertSlider(bool show) {
    if (show == showVertSlider_) return;
    // The flag must change before the layout runs: RecalcLayout reserves the band and places the
    // slider only while it is set.
    showVertSlider_ = show;
    vertSlider_->setVisible(show);
    RecalcLayout();
    InvalidateAll();
}

// Moves the scale and the thumb only. The cursor text, the sliders and the visible range are left
// to the caller, as ShowFileRange does.
void CWndCurveBase::SetCursorTime(int second) {
    timeScale_.JumpTo(second);
    MoveCursor(timeScale_.CurrentToX());
}

void CWndCurveBase::FollowPlayPosition(int second) {
    if (dragging_) return;
    timeScale_.SetCurrent(second);
    const double start = timeScale_.GetStart();
    const double end = timeScale_.GetEnd();
    // Both ends count as visible. With 3600 to 7200 on view and playback at 7300, the middle is
    // 5400 and the shift is 1900 seconds.
    if (second < start || second > end) {
        // Centred on it at the same level, so that reverse play scrolls as
        // smoothly as forward play.
        timeScale_.Shift(second - static_cast<int>((start + end) / 2));
        SyncSliderPos();
        NotifyVisibleRange();
        InvalidateAll();
    }
    // After any shift, because the cursor's x depends on the visible range.
    SyncCursor();
    RefreshCursorText();
}

void CWndCurveBase::SyncCursor() {
    const int x = timeScale_.CurrentToX();
    // Play positions that fall on the same pixel cause no repaint of the thumb.
    if (x != cursorX_) MoveCursor(x);
}

// Takes a pixel and does not touch the time scale, so callers must keep the two in agreement. The
// old and new places are both invalidated, otherwise the previous thumb and text would stay on the
// screen.
void CWndCurveBase::MoveCursor(int x) {
    const RECT oldThumb = thumbRect_;
    const RECT oldText = cursorTextRect_;
    cursorX_ = x;
    thumbRect_ = RECT{x - 7, rulerRect_.bottom + 1, x + 7, chartRect_.bottom};
    cursorTextRect_.left = x;
    cursorTextRect_.right = x + 80;
    for (const RECT& r : {oldThumb, oldText, thumbRect_, cursorTextRect_}) Invalidate(r);
}

void CWndCurveBase::ShowLevelLabel() {
    // Hiding first stops a running timer, so each wheel step starts the half second afresh. It
    // also invalidates the label's area, which brings the new label onto the screen. The timer
    // repeats by itself; its first timeout stops it through HideLevelLabel.
    HideLevelLabel();
    levelLabelShown_ = true;
    levelLabelTimer_.start();
}

void CWndCurveBase::HideLevelLabel() {
    levelLabelTimer_.stop();
    levelLabelShown_ = false;
    Invalidate(levelLabelRect_);
}

void CWndCurveBase::OnTimer(int id) {
    if (id == kLevelLabelTimer) HideLevelLabel();
}

void CWndCurveBase::SyncSliderThumb() { horzSlider_->SetThumbRatio(timeScale_.GetLevelFraction()); }

// Must match OnSliderMessage, which reads the position back as the end of the range.
void CWndCurveBase::SyncSliderPos() { horzSlider_->SetPos(static_cast<int>(timeScale_.GetEnd())); }

void CWndCurveBase::NotifyVisibleRange() { OnVisibleRangeChanged(timeScale_.GetStart(), timeScale_.GetEnd()); }

void CWndCurveBase::RefreshCursorText() {
    // The null point tells FormatCursorText that the text does not come from the mouse.
    cursorText_ = FormatCursorText(timeScale_.GetCurrent(), nullptr);
    Invalidate(cursorTextRect_);
}

void CWndCurveBase::InvalidatePlot() { Invalidate(plotRect_); }

void CWndCurveBase::InvalidateAll() {
    Invalidate(frameRect_);
    Invalidate(cornerRect_);
    Invalidate(RECT{frameRect_.left, cornerRect_.top, frameRect_.left + 70, cornerRect_.bottom});
}

void CWndCurveBase::ClearFileRange() {
    // The fresh scale comes first because the sliders and the range hook below read from it.
    timeScale_ = CDrawTimeScale();
    dragging_ = false;
    HideLevelLabel();
    // With a positive left margin, x 0 lies outside the chart, so paintEvent draws no thumb.
    MoveCursor(0);
    cursorText_.clear();
    SyncSliderThumb();
    SyncSliderPos();
    NotifyVisibleRange();
    update();
}

// The caller sets its file time and zoom level beforehand, as CWndIO::UpdateTimeRange does. The
// cursor moves first, and the label, sliders and series then take their values from the scale.
void CWndCurveBase::ShowFileRange(int startSecond) {
    SetCursorTime(startSecond);
    SyncCursor();
    // The label was made from the previous file's cursor.
    RefreshCursorText();
    ShowLevelLabel();
    SyncSliderThumb();
    SyncSliderPos();
    NotifyVisibleRange();
    InvalidateAll();
}

LRESULT CWndCurveBase::OnSliderMessage(AppMessage& message, bool drag) {
    int position = static_cast<int>(message.LParam());
    // The last hundredth of the track snaps to the end of the day, so the end can be reached
    // without hitting the exact pixel. For a day of 86400 seconds, that is from 85536 on.
    if (position / double(CDrawTimeScale::kDaySeconds) >= 0.99) position = CDrawTimeScale::kDaySeconds;
    // The horizontal slider scrolls during the drag as well, while the vertical one acts only on
    // the final position and uses the raw value, without the snap meant for seconds.
    if (static_cast<int>(message.WParam()) == kHorzSliderId) {
        timeScale_.EndAt(position);
        SyncCursor();
        NotifyVisibleRange();
        InvalidateAll();
    } else if (!drag) {
        OnVerticalScroll(static_cast<int>(message.LParam()));
    }
    return 0;
}

// Later layers cover earlier ones: background, plot edges, ruler, series, thumb, cursor text and
// finally the level label.
void CWndCurveBase::paintEvent(QPaintEvent*) {
    const RECT client{0, 0, width(), height()};
    gui::Dc dc(this);
    DrawBackground(dc, client);
    FillRectColor(dc, RECT{plotRect_.left, plotRect_.top, plotRect_.left + 1, plotRect_.bottom}, 0x7F7F7F);
    FillRectColor(dc, RECT{plotRect_.right - 1, plotRect_.top, plotRect_.right, plotRect_.bottom}, 0x7F7F7F);
    timeScale_.Draw(dc, rulerRect_);
    DrawCurves(dc, plotRect_, timeScale_.GetStart(), timeScale_.GetEnd());
    if (chartRect_.left <= cursorX_ && cursorX_ <= chartRect_.right) {
        // At the chart's edges the thumb stops there: the value labels and
        // lane names in the margin stay clear of it.
        dc.SetClipRect(&chartRect_);
        thumbImage_.DrawInRect(dc, thumbRect_);
        dc.SetClipRect(nullptr);
    }
    gui::DcStateGuard restore(dc);
    dc.SelectFont(CreateIconTitleFont(12, 400));
    dc.SetBkMode(gui::TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    if (!cursorText_.isEmpty()) {
        // A copy, so keeping the text in view leaves the stored rectangle at the cursor.
        RECT box = cursorTextRect_;
        const int boxWidth = box.right - box.left;
        // Kept within the plot's width: to its left the value labels stand.
        if (box.left < plotRect_.left) {
            box.left = plotRect_.left + 1;
            box.right = box.left + boxWidth;
        } else if (box.right > client.right) {
            // In a window 600 wide, a cursor at 580 would put the box at 580 to 660; it is moved
            // to 519 to 599.
            box.right = client.right - 1;
            box.left = box.right - boxWidth;
        }
        // The band is lower than a line of the font: the text's ink (digits
        // and colons) is centred in it, the line's empty top and bottom
        // reaching past it.
        const QFontMetrics metrics(dc.GetFont());
        const QRect ink = metrics.tightBoundingRect(cursorText_);
        // The ink rectangle is measured from the baseline, so its top is negative. In a band from
        // 178 to 188 with ink 9 high and top -9, the baseline is 187 and the ink fills 178 to 187.
        const int baseline = box.top + (box.bottom - box.top - ink.height()) / 2 - ink.top();
        box.top = baseline - metrics.ascent();
        box.bottom = box.top + metrics.height();
        dc.DrawText(cursorText_, box, gui::DT_SINGLELINE | gui::DT_TOP | gui::DT_CENTER | gui::DT_NOCLIP);
    }
    if (levelLabelShown_) {
        dc.SelectPen({gui::PenStyle::Solid, 1, 0xCACACA});
        FillRoundRectColor(dc, levelLabelRect_, 8, 8, 0xFAFAFA);
        dc.DrawText(timeScale_.GetLevelLabel(), levelLabelRect_,
                    gui::DT_SINGLELINE | gui::DT_CENTER | gui::DT_VCENTER);
    }
}

void CWndCurveBase::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RecalcLayout();
}

// Outside the chart neither the thumb nor the time moves, so a drag that leaves it keeps its last
// place.
void CWndCurveBase::PlaceCursorAt(POINT point) {
    if (InsideInclusive(chartRect_, point)) {
        MoveCursor(point.x);
        timeScale_.SetCurrentFromX(point);
    }
}

void CWndCurveBase::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const POINT point{event->position().toPoint().x(), event->position().toPoint().y()};
    // From here until the release FollowPlayPosition does nothing, so playback cannot pull the
    // cursor away.
    dragging_ = true;
    // Takes the focus from the vertical slider, so that the wheel zooms again.
    setFocus(Qt::MouseFocusReason);
    PlaceCursorAt(point);
    timeScale_.SetCurrentFromX(point);
    cursorText_ = FormatCursorText(timeScale_.GetCurrent(), &point);
    Invalidate(cursorTextRect_);
}

void CWndCurveBase::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return QWidget::mouseMoveEvent(event);
    const POINT point{event->position().toPoint().x(), event->position().toPoint().y()};
    PlaceCursorAt(point);
    // The text is made anew even when the cursor stays, because a subclass may use the mouse point
    // itself.
    cursorText_ = FormatCursorText(timeScale_.GetCurrent(), &point);
    Invalidate(cursorTextRect_);
}

void CWndCurveBase::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    dragging_ = false;
}

void CWndCurveBase::mouseDoubleClickEvent(QMouseEvent* event) {
    const POINT point{event->position().toPoint().x(), event->position().toPoint().y()};
    // The time is the one set by the first click. The base handler is not called, since it would
    // treat the second click as another press and start a drag.
    if (InsideInclusive(plotRect_, point)) OnPlotDoubleClick(timeScale_.GetCurrent(), &point);
}

void CWndCurveBase::wheelEvent(QWheelEvent* event) {
    // While the vertical slider has the focus, the wheel does not zoom the time axis.
    if (showVertSlider_ && vertSlider_->hasFocus()) return;
    if (event->angleDelta().y() > 0) {
        timeScale_.ZoomIn();
    } else {
        timeScale_.ZoomOut();
    }
    // Zooming changes where the current second lies, so the thumb is placed anew before the rest
    // follows.
    SyncCursor();
    ShowLevelLabel();
    SyncSliderThumb();
    SyncSliderPos();
    NotifyVisibleRange();
    InvalidateAll();
}
