// The recording calendar: the days of the month current at construction,
// headed by a line per month that has recordings; days with recordings in
// the shown month are marked and one day is selected. A click on a marked
// day selects it and tells the main window, which then reads the selection.
// GUI thread only; nothing here touches the main window but its target.
//
//   event                         condition                       done
//   SetRecordDays                 the chosen source holds dates   record days replaced, first one's day
//                                                                 number selected, laid out, repainted
//   SetRecordDays                 both lists empty                nothing
//   press in the grid             busy window shown               nothing
//   press on a marked day         not the selected one            selected, repainted, WM_PLAYER_CALENDAR
//                                                                 (1026, 0) posted to the main window
//   any other press                                               nothing
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "app/search/record_file_entry.h"
#include "platform/gui/app_message.h"
#include "views/calendar_layout.h"

class CWndCalendar : public QWidget {
public:
    static constexpr COLORREF kBackground = 0xF1EBE8;
    static constexpr COLORREF kHeaderText = 0xFF6300;
    static constexpr COLORREF kDayText = 0x525252;
    static constexpr COLORREF kSelectedTop = 0xE1E1E1;
    static constexpr COLORREF kSelectedBottom = 0xBBBBBB;
    static constexpr COLORREF kRecordFill = 0xFFFF00;
    static constexpr COLORREF kFrame = 0x7F7F7F;

    // `mainWindow` receives the click notice; `isBusy` tells whether the
    // main window's busy window is shown (a null query counts as idle).
    CWndCalendar(MessageTarget mainWindow, std::function<bool()> isBusy, QWidget* parent = nullptr);

    void SetRecordDays(const std::vector<ZIDERO_DAY_INFO>& dayList, const std::vector<RecordFileEntry>& fileList);
    // The selected shown day; today when the selection lies outside them.
    CalendarDay GetSelectedDate() const;
    // True when a record day is that day of the shown month.
    bool HasRecordOnDay(int day) const;

    const std::vector<CalendarDay>& ShownDays() const { return shownDays_; }
    const std::vector<CalendarDay>& RecordDays() const { return recordDays_; }
    const CalendarGeometry& Geometry() const { return geometry_; }
    int SelectedIndex() const { return selected_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void LayOut();

    MessageTarget mainWindow_;
    std::function<bool()> isBusy_;
    CalendarDay today_;
    std::vector<CalendarDay> shownDays_;
    std::vector<CalendarDay> recordDays_;
    CalendarGeometry geometry_;
    int selected_ = 0;
};
