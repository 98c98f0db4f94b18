// The report page: one moment of a playback put on paper. The snapshots of
// the channels in a grid, driver and speed, and a map centred on the vehicle
// over the screen's left half; the notes page (CDlgPrintNotes) over the right
// half. The caller fills the public fields and the pictures, then runs the
// page; closing it (Esc, the notes page's exit or close) destroys the notes
// page and the picture windows. Printing captures the map and the status
// panel into bitmap files and prints this page, then the notes page's.
// User-interface thread only.
//
//   state    event                         next     done
//   made     first shown                   open     map, texts, pictures, notes page, places, timer
//   open     picture clicked (i < count)   open     the notes page shows picture i
//   open     timer 1 tick                  open     centres on ticks 1 and 3 of the run, then every first
//   open     close                         closed   notes page and picture windows gone, map freed
#pragma once

#include <QFont>
#include <QString>

#include <array>
#include <vector>

#include "platform/core/win_types.h"
#include "platform/gui/app_message.h"
#include "media_source/zidero.h"
#include "tools/report/report_window.h"
#include "views/g_map.h"

class CCxTextButton;
class CDlgPrintNotes;
class CPrintWnd;
class CWndImg;
class QLabel;

namespace gui {
class Dc;
}

class CDlgGetPicture : public CReportWindow, public MessageReceiver {
public:
    static constexpr int kCenterButtonId = 1081;
    static constexpr int kPrintNoteId = 1080;
    static constexpr int kSpeedId = 1077;
    static constexpr int kDriverId = 1078;
    static constexpr int kMapAreaId = 1020;
    static constexpr int kFirstPictureId = 100;
    static constexpr int kPictureWindows = 16;
    static constexpr UINT kImageMessage = WM_USER + 8192;
    static constexpr int kCentreTimerMs = 2500;

    explicit CDlgGetPicture(QWidget* parent = nullptr);
    ~CDlgGetPicture() override;

    void AddPictures(const std::vector<QString>& paths);

    void PlaceWindows();
    void Layout() override;
    void OnCenterVehicle();
    LRESULT OnImageDbclick(WPARAM index);
    void OnTimer(int id);
    // The saves and the print job, started by the notes page.
    void Print();
    // Page 1 is this page, every later one a notes page; true when another
    // page follows.
    bool DrawPage(int page, gui::Dc& dc, const RECT& rect, double scaleX, double scaleY);
    void PrintPictures(int left, int top, int right, int bottom, int rows, int columns, double scaleX, gui::Dc& dc);

    CDlgPrintNotes* NotesPage() const { return m_pNotes; }
    CWndImg* PictureWindow(int index) const { return m_pictureWnds[size_t(index)]; }
    CPrintWnd* PrintWindow() const { return m_printWnd; }
    QWidget* MapArea() const { return m_mapArea; }
    bool TimerRunning() const { return timerId_ != 0; }
    // The ticks are counted over the whole run; tests start again from 0.
    static void ResetTimerTicksForTests() { timerTicks_ = 0; }

    CCxTextButton* m_btnCenter = nullptr;
    QLabel* m_stcPrintNote = nullptr;
    QLabel* m_stcSpeed = nullptr;
    QLabel* m_stcDriver = nullptr;
    QWidget* m_mapArea = nullptr;
    ZIDERO_GPS_INFO m_gps{};  // a copy: the main window replaces its own
    ZIDERO_EXTRA_INFO m_status{};
    SYSTEMTIME m_frameTime{};
    QString m_strPanelBmp;
    ZIDERO_TERMINAL_INFO m_terminal{};
    std::vector<QString> m_pictures;
    QString m_strMapBmp;
    CGMap m_map;
    QString m_strDriver;
    QString m_strLongitude;
    QString m_strLatitude;
    QString m_strSpeed;
    int m_nCompass = 0;
    QFont m_font;
    CDlgPrintNotes* m_pNotes = nullptr;
    std::array<CWndImg*, kPictureWindows> m_pictureWnds{};
    CPrintWnd* m_printWnd = nullptr;
    std::array<QString, 15> m_noteLines;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void OnEscape() override { close(); }

private:
    void OnInitDialog();
    void CreateNotesPage();
    void DestroyWindows();

    bool opened_ = false;
    int timerId_ = 0;
    static inline int timerTicks_ = 0;
};
