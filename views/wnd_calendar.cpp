/*
 * Paints a grid of days under month headers and lets the user pick a day that has recordings. The
 * days shown are worked out once, at construction, and selected_ is an index into them, not a day
 * number. LayOut computes the rectangles that painting and hit-testing share, so a click lands on
 * the cell that was drawn. A new selection is announced to the main window by a posted message.
 */
#include "views/wnd_calendar.h"

#include <QMouseEvent>

#include <algorithm>

#include "foundation/drawing_helpers.h"
#include "platform/core/clock.h"
#include "platform/gui/dc.h"
#include "ui/skin/skin_drawing.h"
#include "workspace/base/player_messages.h"

namespace {

CalendarDay LocalToday() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay};
}

bool CalendarPointIn(const RECT& rect, const QPoint& point) {
    // Right and bottom are excluded, so cells that share an edge do not both claim a point.
    return point.x() >= rect.left && point.x() < rect.right && point.y() >= rect.top && point.y() < rect.bottom;
}

}  // namespace

// shownDays_ and selected_ are computed from today_, so the class must declare today_ before them.
// The 17th, for example, starts as index 16.
CWndCalendar::CWndCalendar(MessageTarget mainWindow, std::function<bool()> isBusy, QWidget* parent)
    : QWidget(parent),
      mainWindow_(std::move(mainWindow)),
      isBusy_(std::move(isBusy)),
      today_(LocalToday()),
      shownDays_(ShownMonthDays(today_)),
      selected_(today_.day - 1) {}

void CWndCalendar::SetRecordDays(const std::vector<ZIDERO_DAY_INFO>& dayList,
                                 const std::vector<RecordFileEntry>& fileList) {
    std::vector<CalendarDay> days = RecordDaysFrom(dayList, fileList);
    // An empty result leaves the earlier record days and selection in place.
    if (days.empty()) return;
    recordDays_ = std::move(days);
    // The day number becomes an index, so day 5 selects 4; a day of 0 is held at index 0 instead
    // of -1.
    selected_ = std::max(recordDays_.front().day - 1, 0);
    LayOut();
    update();
}

CalendarDay CWndCalendar::GetSelectedDate() const {
    if (selected_ >= 0 && size_t(selected_) < shownDays_.size()) return shownDays_[size_t(selected_)];
    // An index outside the shown days falls back to the clock's current date, read afresh.
    return LocalToday();
}

bool CWndCalendar::HasRecordOnDay(int day) const {
    return HasRecordDayIn(recordDays_, today_.year, today_.month, day);
}

void CWndCalendar::LayOut() {
    // Without an area the previous rectangles stay until a resize gives the widget one.
    if (width() <= 0 || height() <= 0) return;
    geometry_ = LayOutCalendar(shownDays_, recordDays_, RECT{0, 0, width(), height()});
}

void CWndCalendar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void CWndCalendar::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0) return;
    gui::Dc dc(this);
    dc.FillSolidRect(RECT{0, 0, width(), height()}, kBackground);
    dc.SelectFont(CreateIconTitleFont(12, 400));
    dc.SetBkMode(gui::TRANSPARENT);

    dc.SetTextColor(kHeaderText);
    for (const CalendarHeader& header : geometry_.headers) {
        const QString text = QStringLiteral("%1 %2").arg(header.day.year).arg(CalendarMonthName(header.day.month));
        RECT rect = header.rect;
        dc.DrawText(text, rect, gui::DT_LEFT | gui::DT_VCENTER | gui::DT_SINGLELINE);
    }

    dc.SetTextColor(kDayText);
    // Entry i of both lists describes the same day, and the shorter list ends the loop.
    for (size_t i = 0; i < geometry_.days.size() && i < shownDays_.size(); ++i) {
        const RECT& rect = geometry_.days[i];
        const int day = shownDays_[i].day;
        // Selection is tested first, so a selected day with recordings shows the gradient, not the
        // record fill.
        if (int(i) == selected_) {
            GradientFillV(&dc, &rect, kSelectedTop, kSelectedBottom);
            FrameRoundRectColor(dc, rect, 2, 2, kFrame);
        } else if (HasRecordOnDay(day)) {
            FillRectColor(dc, rect, kRecordFill);
            FrameRoundRectColor(dc, rect, 2, 2, kFrame);
        }
        dc.DrawText(QString::number(day), rect, gui::DT_CENTER | gui::DT_VCENTER | gui::DT_SINGLELINE);
    }
}

void CWndCalendar::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QPoint point = event->position().toPoint();
    if (!CalendarPointIn(geometry_.grid, point)) return;
    // While busy, a click changes nothing and posts nothing.
    if (isBusy_ && isBusy_()) return;
    int index = -1;
    for (size_t i = 0; i < geometry_.days.size(); ++i) {
        if (CalendarPointIn(geometry_.days[i], point)) {
            index = int(i);
            break;
        }
    }
    // Cell 4 asks about day 5. A click between cells leaves index at -1, which is rejected here,
    // and a click on the selected day sends no second message.
    if (!HasRecordOnDay(index + 1) || index < 0 || index == selected_) return;
    selected_ = index;
    const RECT& grid = geometry_.grid;
    // The old and the new cell both lie in the grid, so the headers need no repaint.
    update(QRect(grid.left, grid.top, grid.right - grid.left, grid.bottom - grid.top));
    // The message carries no date. selected_ is already updated, so a receiver calling
    // GetSelectedDate gets the new day.
    PostAppMessage(mainWindow_, WM_PLAYER_CALENDAR, kCalendarDay, 0);
}
