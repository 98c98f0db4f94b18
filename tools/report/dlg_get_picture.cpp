/*
 * Shows and prints a report made of pictures, vehicle data, a map and a separate notes window. The
 * caller fills the data members before the first show, which runs OnInitDialog to build the
 * controls, the notes page and the placement. Clicking a picture puts it on the notes page, and a
 * short-lived timer centres the map. Print saves the map and the panel as bitmaps, after which the
 * print window calls back into DrawPage. DestroyWindows ends it all, from closing or from the
 * destructor.
 */
#include "tools/report/dlg_get_picture.h"

#include <QCloseEvent>
#include <QLabel>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

#include "app/language.h"
#include "app/setting.h"
#include "foundation/cx_img.h"
#include "foundation/helpers/log.h"
#include "foundation/helpers/temp_files.h"
#include "platform/gui/dc.h"
#include "tools/report/dlg_print_notes.h"
#include "tools/report/print_wnd.h"
#include "tools/report/report_layout.h"
#include "ui/skin/cx_text_button.h"
#include "ui/skin/global_font.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/skin/wait_cursor.h"
#include "ui/skin/wnd_event.h"
#include "ui/skin/wnd_img.h"
#include "ui/layout/window_placement.h"
#include "texts/telemetry_texts.h"
#include "workspace/wall/terminal_texts.h"

namespace {

void PlaceChild(QWidget* widget, const RECT& r) {
    // A rectangle whose edges are crossed gives a size of 0 instead of a negative one.
    widget->setGeometry(r.left, r.top, std::max(0, int(r.right - r.left)), std::max(0, int(r.bottom - r.top)));
}

// Puts the window's frame on `place`, its client sized to fit inside.
void PlaceFrame(QWidget* window, const RECT& place) {
    // move() places the frame's corner but resize() sets the client's size, so the borders are
    // taken off first: with a frame 4 pixels wider than its client, a place 800 wide gives a
    // client of 796. Before the window manager has added a frame both rectangles are equal and
    // nothing is taken off.
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const int extraWidth = frame.width() - client.width();
    const int extraHeight = frame.height() - client.height();
    window->move(place.left, place.top);
    window->resize(std::max(1, int(place.right - place.left) - extraWidth),
                   std::max(1, int(place.bottom - place.top) - extraHeight));
}

}  // namespace

CDlgGetPicture::CDlgGetPicture(QWidget* parent) : CReportWindow(parent), MessageReceiver(this) {
    OnMessage(kImageMessage, [this](AppMessage& message) { return OnImageDbclick(message.WParam()); });
}

CDlgGetPicture::~CDlgGetPicture() { DestroyWindows(); }

// To be called before the first show, because OnInitDialog loads the picture windows from this
// list just once.
void CDlgGetPicture::AddPictures(const std::vector<QString>& paths) {
    m_pictures.insert(m_pictures.end(), paths.begin(), paths.end());
}

void CDlgGetPicture::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A page hidden and shown again gets another show event; the flag keeps the controls from
    // being built twice.
    if (!opened_) {
        opened_ = true;
        OnInitDialog();
    }
}

void CDlgGetPicture::OnInitDialog() {
    int type = 0;
    QString address, longitude, latitude;
    CSetting::GetInstance()->GetMapParams(type, address, longitude, latitude);
    m_mapArea = new QWidget(this);
    SetDlgCtrlID(m_mapArea, kMapAreaId);
    m_mapArea->show();
    // The label and the centre are set only on a map that started, which InitMap reports with 1.
    if (m_map.InitMap(type, m_mapArea, longitude, latitude) == 1) {
        m_map.SetLabelW(address);
        if (!m_strLongitude.isEmpty()) m_map.SetCenter(m_strLongitude, m_strLatitude);
    }

    timerId_ = startTimer(kCentreTimerMs);

    setWindowTitle(CLanguage::GetString(11105));
    m_btnCenter = new CCxTextButton(kCenterButtonId, this);
    m_btnCenter->SetText(CLanguage::GetString(11109));
    // Push buttons in a QDialog are auto-default, so without this the Enter key could press the
    // button.
    m_btnCenter->setAutoDefault(false);
    connect(m_btnCenter, &QPushButton::clicked, this, [this] { OnCenterVehicle(); });
    m_stcPrintNote = new QLabel(CLanguage::GetString(11110), this);
    SetDlgCtrlID(m_stcPrintNote, kPrintNoteId);
    m_stcSpeed = new QLabel(CLanguage::GetString(11112) + QLatin1Char(' ') + m_strSpeed, this);
    SetDlgCtrlID(m_stcSpeed, kSpeedId);
    m_stcDriver = new QLabel(CLanguage::GetString(11111) + m_strDriver, this);
    SetDlgCtrlID(m_stcDriver, kDriverId);

    m_printWnd = new CPrintWnd(this);
    m_printWnd->SetPageDrawer([this](int page, gui::Dc& dc, const RECT& rect, double sx, double sy) {
        return DrawPage(page, dc, rect, sx, sy);
    });

    // Only 16 windows exist; the wall never lists more pictures.
    for (int i = 0; i < kPictureWindows; ++i) {
        auto* picture = new CWndImg(this);
        SetDlgCtrlID(picture, kFirstPictureId + i);
        picture->m_nIndex = i;
        picture->m_clickTarget = Target();
        // A single and a double click carry the same message, so either one brings the picture to
        // the notes page through OnImageDbclick.
        picture->m_nClickMsg = kImageMessage;
        picture->m_dblClickTarget = Target();
        picture->m_nDblClickMsg = kImageMessage;
        picture->setGeometry(0, 0, 0, 0);
        if (size_t(i) < m_pictures.size()) {
            picture->LoadImageFile(m_pictures[size_t(i)]);
            picture->show();
        } else {
            picture->hide();
        }
        m_pictureWnds[size_t(i)] = picture;
    }

    m_font = QFont(QStringLiteral("Arial"));
    m_font.setPixelSize(15);
    for (QWidget* control : {static_cast<QWidget*>(m_stcPrintNote), static_cast<QWidget*>(m_stcSpeed),
                             static_cast<QWidget*>(m_stcDriver), m_mapArea})
        control->setFont(m_font);
    m_printWnd->SetFace(CPrintWnd::ShownFace(m_font));
    // Children made after the page is shown start hidden.
    for (QLabel* label : {m_stcPrintNote, m_stcSpeed, m_stcDriver}) {
        // The labels take their size from their text, so the font must be set before this. Layout
        // later reads these widths and heights.
        label->adjustSize();
        label->show();
    }
    m_btnCenter->SetImages();
    // As wide as its caption needs, with the faces' margins.
    constexpr int kCaptionMargin = 8;
    const int captionWidth = QFontMetrics(CGlobalFont::GetNormalFont()).horizontalAdvance(CLanguage::GetString(11109));
    // A caption 90 pixels wide needs 90 + 2 × 8 = 106, so a button 100 wide grows to 106 while a
    // wider one keeps its width.
    m_btnCenter->resize(std::max(m_btnCenter->width(), captionWidth + 2 * kCaptionMargin), m_btnCenter->height());
    m_btnCenter->show();

    // The order matters: PlaceWindows returns at once while there is no notes page, and Layout
    // reads the page size that PlaceWindows sets.
    CreateNotesPage();
    PlaceWindows();
    for (QWidget* window : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_pNotes)})
        placement::WhenFramed(window, [this] { PlaceWindows(); });
    Layout();
    update();
}

void CDlgGetPicture::CreateNotesPage() {
    // Owned by the page as a window of its own, so that it stays above the
    // page and is not shut out while the page runs modally. It is shown once
    // the page itself has gone to the window system: a window manager that
    // meets it first does not know it belongs to the page.
    m_pNotes = new CDlgPrintNotes(this);
    // With the notes page as context, Qt drops the call once that page is deleted. The comparison
    // inside covers the time between DestroyWindows, which clears m_pNotes, and the deferred
    // deletion.
    QTimer::singleShot(0, m_pNotes, [this, notes = m_pNotes] {
        if (m_pNotes != notes) return;  // the report closed first
        notes->show();
        PlaceWindows();
    });
    m_pNotes->m_pOwner = this;
    m_pNotes->SetPicture(m_pictures.empty() ? QString() : m_pictures.front());

    const auto line = [](const QString& label, const QString& value) { return label + value; };
    QStringList lines;
    // The first three note lines go above the driver, position and speed lines and the rest below
    // them: five note lines give 3 + 4 + 2 = 9 lines in the box.
    for (int i = 0; i < 3; ++i) lines << m_noteLines[size_t(i)];
    lines << line(CLanguage::GetString(11210), m_strDriver) << line(CLanguage::GetString(11211), m_strLongitude)
          << line(CLanguage::GetString(11212), m_strLatitude) << line(CLanguage::GetString(11213), m_strSpeed);
    for (size_t i = 3; i < m_noteLines.size(); ++i) lines << m_noteLines[i];
    // Joined without a closing line break, so the box holds exactly these
    // lines and printing adds no empty one.
    m_pNotes->m_editNotes->setPlainText(lines.join(QLatin1Char('\n')));

    CWndEvent& panel = *m_pNotes->m_wndEvent;
    panel.SetInfoTexts(QString::fromStdWString(wall::TerminalTextAt(m_terminal, 40)), m_strDriver);
    panel.SetDateTime(m_frameTime);
    panel.SetNumberValue(m_gps.auxValue);
    panel.SetIOStates(&m_status);
    // The stored heading is divided by 100 and the speed below by 10 before the panel gets them:
    // 9000 is shown as 90, and 600 as 60.
    panel.SetExtraValue(HeadingToCompassIndex(m_gps.heading / 100));
    panel.SetNameTexts(m_strLongitude, m_strLatitude, QString::number(m_gps.heading / 100));
    panel.SetSpeed(m_status.speed / 10);
    panel.SetSpeedUnitMph(m_status.speedUnit);
}

void CDlgGetPicture::PlaceWindows() {
    QScreen* shown = screen();
    if (shown == nullptr || m_pNotes == nullptr) return;
    const QRect area = shown->availableGeometry();
    const report::WindowPlaces places = report::PlaceWindows(area.width(), area.height());
    // The places are worked out for an area that starts at 0, 0. On a second screen whose area
    // begins at x = 1920, a left edge of 0 becomes 1920.
    const auto offset = [&](RECT r) {
        return RECT{r.left + area.left(), r.top + area.top(), r.right + area.left(), r.bottom + area.top()};
    };
    // Free for this placement: it runs again once the window manager has
    // framed each window, so that the frames, not the clients, fill the area.
    m_bPlaced = 0;
    m_pNotes->m_bPlaced = 0;
    // An earlier run ended with fixed and maximum sizes, which would hold back the resizing below,
    // so these limits are lifted first.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_pNotes->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    PlaceFrame(this, offset(places.page));
    PlaceFrame(m_pNotes, offset(places.notes));
    setFixedSize(size());
    // The notes page may be made smaller but not larger than its place: a
    // window manager that answers late with the size first asked for cannot
    // take it past the screen's edge.
    m_pNotes->setMaximumSize(m_pNotes->size());
    SetPlaced([this] { PlaceWindows(); });
    m_pNotes->SetPlaced([this] { PlaceWindows(); });
}

void CDlgGetPicture::Layout() {
    // The button is null until OnInitDialog has built the controls; before that there is nothing
    // to lay out.
    if (m_btnCenter == nullptr) return;
    report::PageLayoutInput input;
    input.client = RECT{0, 0, width(), height()};
    // The controls' actual sizes go into the layout, so a longer driver name or a longer
    // translation moves its neighbours.
    input.driverWidth = m_stcDriver->width();
    input.driverHeight = m_stcDriver->height();
    input.speedWidth = m_stcSpeed->width();
    input.noteWidth = m_stcPrintNote->width();
    input.buttonWidth = m_btnCenter->width();
    input.buttonHeight = m_btnCenter->height();
    input.pictures = int(m_pictures.size());
    const report::PageLayout layout = report::LayoutPage(input);
    PlaceChild(m_stcDriver, layout.driver);
    PlaceChild(m_stcSpeed, layout.speed);
    PlaceChild(m_btnCenter, layout.button);
    PlaceChild(m_stcPrintNote, layout.note);
    for (size_t i = 0; i < layout.cells.size(); ++i) {
        PlaceChild(m_pictureWnds[i], layout.cells[i]);
        // Windows without a picture were hidden when created. Each cell of the layout shows its
        // window, so a cell left over by the pictures appears too. The layout must not return more
        // cells than there are picture windows.
        m_pictureWnds[i]->show();
    }
    PlaceChild(m_mapArea, layout.map);
    // Called last, when the map area already has its new geometry.
    if (m_map.MapHandle() != 0) m_map.MoveWnd();
}

void CDlgGetPicture::OnCenterVehicle() {
    // Without both coordinates or a running map this does nothing, so the button and the timer can
    // call it without checking.
    if (m_strLongitude.isEmpty() || m_strLatitude.isEmpty() || m_map.MapHandle() == 0) return;
    m_map.UpdateVehicle(0, m_noteLines[2], m_strLongitude, m_strLatitude, m_strSpeed, m_nCompass, m_gps, m_status,
                        m_frameTime, &m_strDriver);
    m_map.SetCenter(m_strLongitude, m_strLatitude);
}

LRESULT CDlgGetPicture::OnImageDbclick(WPARAM index) {
    CLog::Write(CLog::GetInstance(), 2, "%s", "CDlgGetPicture::OnImageDbclick");
    // The index is unsigned, so one comparison is enough, and a click on a window beyond the list
    // changes nothing. After closing, m_pNotes is null and the message is ignored.
    if (index < m_pictures.size() && m_pNotes != nullptr) m_pNotes->SetPicture(m_pictures[index]);
    return 0;
}

void CDlgGetPicture::OnTimer(int id) {
    if (id != 1) return;
    // Ticks 0 and 2 centre the map and tick 1 only counts. Tick 2 also stops the timer and clears
    // its id, so that DestroyWindows does not stop it again.
    if (timerTicks_ == 0) {
        OnCenterVehicle();
    } else if (timerTicks_ >= 2) {
        OnCenterVehicle();
        if (timerId_ != 0) killTimer(timerId_);
        timerId_ = 0;
    }
    ++timerTicks_;
}

void CDlgGetPicture::timerEvent(QTimerEvent* event) {
    // Qt chooses its own timer ids, while OnTimer knows this timer by the fixed number 1.
    if (event->timerId() == timerId_) OnTimer(1);
}

void CDlgGetPicture::Print() {
    if (m_pNotes == nullptr || m_printWnd == nullptr) return;
    WaitCursor wait;
    // Both bitmaps are saved before the print window starts, since DrawPage loads the map from its
    // file. If saving fails, printing still goes on and the map is left off the page when its file
    // does not load.
    const std::wstring mapPath = MakeTempFilePath(L"lumbra", L".bmp");
    CPrintWnd::SaveWindowBmp(m_mapArea, mapPath);
    m_strMapBmp = QString::fromStdWString(mapPath);
    const std::wstring panelPath = MakeTempFilePath(L"lumbra", L".bmp");
    CPrintWnd::SaveWindowBmp(m_pNotes->m_wndEvent, panelPath);
    m_strPanelBmp = QString::fromStdWString(panelPath);
    m_printWnd->Print();
}

bool CDlgGetPicture::DrawPage(int page, gui::Dc& dc, const RECT& rect, double scaleX, double scaleY) {
    if (m_pNotes == nullptr) return false;
    // Page 1 is drawn here and the later ones by the notes page, which counts its own from 0:
    // printed page 3 is its page 1.
    if (page != 1) return m_pNotes->DrawPage(dc, rect, scaleX, scaleY, page - 2);
    // The background mode, like the font further down, is put back after use, because the device
    // context belongs to the caller.
    const int bkMode = dc.SetBkMode(gui::TRANSPARENT);
    // Distances are given in screen pixels and scaled to the printer: at a scale of 4 the side
    // margin is 312 and the gap 40. From here y runs down the page, and each block starts where
    // the one before ended.
    const int left = int(78 * scaleX);
    const int gap = int(10 * scaleY);
    int y = int(60 * scaleY);
    m_pNotes->DrawTitle(dc, rect, scaleY, y, windowTitle());
    y += 2 * gap;
    const QFont previous = dc.SelectFont(m_printWnd->PrintFont());
    dc.TextOut(left, y, m_stcDriver->text());
    dc.TextOut((rect.right - rect.left) / 2, y, m_stcSpeed->text());
    dc.SelectFont(previous);
    y += int(scaleY * m_stcDriver->height());
    y += gap;

    const report::Grid grid = report::GetGrid(int(m_pictures.size()));
    const int gridLeft = rect.left + left;
    const int gridRight = rect.right - left;
    // The height follows from the grid's shape and printed width, and the same bottom edge serves
    // the pictures and the start of the map.
    const int gridBottom = y + report::GridHeight(grid, gridRight - gridLeft);
    PrintPictures(gridLeft, y, gridRight, gridBottom, grid.rows, grid.columns, scaleX, dc);

    y = gridBottom + gap;
    CCxImg map;
    if (map.LoadFile(m_strMapBmp))
        map.DrawInRect(dc, RECT{gridLeft, y, gridRight, y + int(scaleY * m_mapArea->height())});
    dc.SetBkMode(bkMode);
    return true;
}

void CDlgGetPicture::PrintPictures(int left, int top, int right, int bottom, int rows, int columns, double scaleX,
                                   gui::Dc& dc) {
    const std::vector<RECT> cells =
        report::PlacePictures(RECT{left, top, right, bottom}, report::Grid{rows, columns}, int(2 * scaleX));
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i >= m_pictures.size()) {
            // Cells beyond the list are filled black: with four cells and three pictures, the cell
            // at index 3 is.
            dc.FillSolidRect(cells[i], RGB(0, 0, 0));
            continue;
        }
        // A listed picture that does not load leaves its cell blank.
        CCxImg picture;
        if (picture.LoadFile(m_pictures[i])) picture.DrawInRect(dc, cells[i]);
    }
}

// Runs when the page closes and again from the destructor. The timer id and the window pointers
// are reset as they are released, so the second run passes over them. The methods that need the
// notes page find m_pNotes null afterwards and return.
void CDlgGetPicture::DestroyWindows() {
    if (timerId_ != 0) killTimer(timerId_);
    timerId_ = 0;
    if (m_pNotes != nullptr) {
        // deleteLater leaves the notes page alive until the event loop gets to it, so its pointer
        // back to this page is cleared first.
        m_pNotes->m_pOwner = nullptr;
        m_pNotes->hide();
        m_pNotes->deleteLater();
        m_pNotes = nullptr;
    }
    for (CWndImg*& picture : m_pictureWnds) {
        delete picture;
        picture = nullptr;
    }
    // The map view keeps every map until it is freed.
    if (m_map.MapHandle() != 0) m_map.FreeMap();
}

void CDlgGetPicture::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    // A close event can be refused, and the page then stays open and still needs its windows.
    if (event->isAccepted()) DestroyWindows();
}
