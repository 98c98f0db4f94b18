// The report page and its notes page offscreen, filled from a wall request
// with three solid-colour snapshots and one missing: texts, pictures, notes,
// keys, places, the centring timer and the map's life through a recording
// map view table.
#include <QLabel>
#include <QTextEdit>
#include <QTimer>
#include <QtTest/QTest>

#include <cstring>
#include <string>

#include "foundation/helpers/temp_files.h"
#include "tests/support/test_files.h"
#include "tests/tools/report_test_support.h"
#include "tools/report/dlg_get_picture.h"
#include "tools/report/dlg_print_notes.h"
#include "tools/report/print_wnd.h"
#include "tools/report/run_report_page.h"
#include "ui/skin/cx_button.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/skin/cx_text_button.h"
#include "ui/skin/wnd_event.h"
#include "ui/skin/wnd_img.h"
#include "texts/marrowin_calls.h"

namespace {

using reporttest::ReportPageTest;
using toolstest::T;

// Opens the report page from a prepared request and watches what its windows show and how they
// open and close together. The tests reach the notes page through the report page, and closing
// either one closes both. Map calls go to a recording table that has to be installed before the
// page opens, as opening already centres the map. Deletion is deferred, so tests that look for
// leftover windows flush those events first. CentrePixel samples a widget's middle, away from its
// borders.
QRgb CentrePixel(QWidget* widget) {
    const QImage grab = widget->grab().toImage();
    return grab.pixel(grab.width() / 2, grab.height() / 2);
}

TEST_F(ReportPageTest, ThePageShowsTheRequestItsPicturesAndTheNotes) {
    CDlgGetPicture& page = OpenPage(MakeRequest());
    EXPECT_EQ(page.windowTitle(), T(11105));
    EXPECT_EQ(page.m_stcPrintNote->text(), T(11110));
    EXPECT_EQ(page.m_stcDriver->text(), T(11111) + "Driver Li");
    EXPECT_EQ(page.m_stcSpeed->text(), T(11112) + " 12.3 km/h");
    EXPECT_EQ(page.m_btnCenter->Caption(), T(11109));

    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(page.PictureWindow(i)->isVisible()) << i;
        EXPECT_EQ(CentrePixel(page.PictureWindow(i)), colours[i]) << i;
    }
    EXPECT_TRUE(page.PictureWindow(3)->isVisible());
    // The fourth picture has no snapshot: its window still shows and keeps its place in the grid,
    // but holds no image.
    EXPECT_FALSE(page.PictureWindow(3)->HasImage());
    for (int i = 4; i < CDlgGetPicture::kPictureWindows; ++i) EXPECT_FALSE(page.PictureWindow(i)->isVisible()) << i;
    for (int i = 0; i < CDlgGetPicture::kPictureWindows; ++i) EXPECT_EQ(GetDlgCtrlID(page.PictureWindow(i)), 100 + i);
    EXPECT_EQ(GetDlgCtrlID(page.PrintWindow()), 200);
    EXPECT_EQ(page.PrintWindow()->parentWidget(), &page);
    EXPECT_FALSE(page.PrintWindow()->isVisible());

    CDlgPrintNotes& notes = *page.NotesPage();
    EXPECT_TRUE(notes.isVisible());
    // A window of its own, owned by the page.
    EXPECT_EQ(notes.parentWidget(), &page);
    EXPECT_TRUE(notes.isWindow());
    EXPECT_EQ(notes.m_strPicture, Picture(0));
    const QStringList lines = notes.m_editNotes->toPlainText().split('\n');
    // Fifteen lines come from the request and four are put in behind the third, which moves L4 to
    // index 7 and L15 to 18.
    ASSERT_EQ(lines.size(), 19);
    EXPECT_EQ(lines[0], "L1");
    EXPECT_EQ(lines[2], "L3");
    EXPECT_EQ(lines[3], T(11210) + "Driver Li");
    EXPECT_EQ(lines[4], T(11211) + "113.930000");
    EXPECT_EQ(lines[5], T(11212) + "22.540000");
    EXPECT_EQ(lines[6], T(11213) + "12.3 km/h");
    EXPECT_EQ(lines[7], "L4");
    EXPECT_EQ(lines[18], "L15");

    const CWndEvent& panel = *notes.m_wndEvent;
    EXPECT_EQ(panel.CellText(2), "Bus 7");
    EXPECT_EQ(panel.CellText(3), "Driver Li");
    // The cells are joined because the test does not fix which one holds the time, position or
    // count; the bar keeps a match from running across two cells.
    const QString allCells = [&] {
        QString all;
        for (int i = 0; i < 8; ++i) all += panel.CellText(i) + "|";
        return all;
    }();
    EXPECT_TRUE(allCells.contains("2026")) << allCells.toStdString();
    EXPECT_TRUE(allCells.contains("113.930000")) << allCells.toStdString();
    EXPECT_TRUE(allCells.contains("321")) << allCells.toStdString();  // the count value

    if (qEnvironmentVariableIsSet("UI_GRAB_DIR")) {
        page.grab().save(qEnvironmentVariable("UI_GRAB_DIR") + "/report_page.png");
        notes.grab().save(qEnvironmentVariable("UI_GRAB_DIR") + "/report_notes.png");
    }
}

TEST_F(ReportPageTest, AClickedPictureGoesToTheNotesPageAndKeysNeitherClickNorLeaveButEscClosesBoth) {
    CDlgGetPicture& page = OpenPage(MakeRequest());
    CDlgPrintNotes& notes = *page.NotesPage();
    QTest::mouseClick(page.PictureWindow(2), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(notes.m_strPicture, Picture(2));
    // Windows past the list stay as they are, even when asked directly.
    EXPECT_EQ(page.OnImageDbclick(4), 0);
    // Four pictures are listed, so index 4 is the first past the end and 100 lies far beyond. Both
    // return 0 and leave the chosen picture alone.
    EXPECT_EQ(page.OnImageDbclick(100), 0);
    EXPECT_EQ(notes.m_strPicture, Picture(2));

    int clicks = 0;
    QObject::connect(page.m_btnCenter, &QPushButton::clicked, [&] { ++clicks; });
    // A Qt dialog hands Enter to its default button; the counter shows that no click reaches the
    // centre button.
    QTest::keyClick(&page, Qt::Key_Return);
    QTest::keyClick(&notes, Qt::Key_Enter);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(page.isVisible());
    EXPECT_TRUE(notes.isVisible());
    // Enter in the notes box is a new line.
    notes.m_editNotes->moveCursor(QTextCursor::End);
    QTest::keyClick(notes.m_editNotes, Qt::Key_Return);
    EXPECT_EQ(notes.m_editNotes->toPlainText().split('\n').size(), 20);

    // The notes page's own close is the whole report's.
    notes.close();
    EXPECT_FALSE(page.isVisible());
    EXPECT_EQ(page.NotesPage(), nullptr);
}

TEST_F(ReportPageTest, EscOnTheReportOrTheNotesExitClosesBothWindows) {
    CDlgGetPicture& page = OpenPage(MakeRequest());
    // A QPointer turns null when its object is deleted, so it can be asked after the close; a
    // plain pointer would dangle.
    QPointer<CDlgPrintNotes> notes = page.NotesPage();
    QTest::keyClick(&page, Qt::Key_Escape);
    EXPECT_FALSE(page.isVisible());
    ASSERT_TRUE(notes.isNull() || !notes->isVisible());
    // Objects given to deleteLater wait for this event. No event loop is running in the test to
    // deliver it, so it is sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(notes.isNull());

    // The notes page's exit button closes the report the same way.
    CDlgGetPicture& again = OpenPage(MakeRequest());
    QPointer<CDlgPrintNotes> exitNotes = again.NotesPage();
    exitNotes->m_btnExit->click();
    EXPECT_FALSE(again.isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(exitNotes.isNull());
}

TEST_F(ReportPageTest, BothWindowsTakeTheirHalfOfTheScreenAndStayThere) {
    CDlgGetPicture& page = OpenPage(MakeRequest());
    CDlgPrintNotes& notes = *page.NotesPage();
    const QRect area = page.screen()->availableGeometry();
    EXPECT_EQ(page.frameGeometry(), QRect(area.left(), area.top(), area.width() / 2, area.height()));
    EXPECT_EQ(notes.frameGeometry(),
              QRect(area.left() + area.width() / 2, area.top(), area.width() - area.width() / 2, area.height()));

    const QPoint pagePlace = page.pos(), notesPlace = notes.pos();
    page.move(pagePlace + QPoint(50, 40));
    notes.move(notesPlace + QPoint(-30, 20));
    QCoreApplication::processEvents();
    EXPECT_EQ(page.pos(), pagePlace);
    EXPECT_EQ(notes.pos(), notesPlace);

    const QSize pageSize = page.size();
    page.resize(pageSize - QSize(100, 100));
    // The page holds its size at once, while the notes page may be resized and is only kept from
    // moving.
    EXPECT_EQ(page.size(), pageSize);
    const QSize notesSize = notes.size();
    notes.resize(notesSize - QSize(100, 100));
    QCoreApplication::processEvents();
    EXPECT_EQ(notes.size(), notesSize - QSize(100, 100));
}

TEST_F(ReportPageTest, TheFirstPageOfTheRunCentresTwiceAndEveryLaterOneOnce) {
    reporttest::RecordedMapView map;
    ScopedMarrowinCalls scoped(map.Table());
    // The tick count is shared by the pages of a run, so without the reset earlier tests would
    // decide whether this page counts as the first.
    CDlgGetPicture::ResetTimerTicksForTests();
    {
        CDlgGetPicture& first = OpenPage(MakeRequest());
        ASSERT_NE(first.m_map.MapHandle(), 0);
        EXPECT_EQ(map.Count("centre"), 1);  // the opening's centre on the request
        // The opening centred once. Tick 1 centres again, tick 2 does nothing and tick 3 centres
        // and stops the timer, which gives 2, 2 and 3. OnTimer is called directly, so nothing
        // waits for real time.
        const int counts[] = {2, 2, 3};  // after ticks 1..3, the last one stopping the timer
        for (int tick = 0; tick < 3; ++tick) {
            EXPECT_TRUE(first.TimerRunning());
            first.OnTimer(1);
            EXPECT_EQ(map.Count("centre"), counts[tick]) << "tick " << tick + 1;
        }
        EXPECT_EQ(map.Count("update"), 2);
        EXPECT_FALSE(first.TimerRunning());
        EXPECT_EQ(map.Last("name"), "name L3");  // the vehicle is named after note line 3
        first.close();
        EXPECT_EQ(map.Count("free"), 1);
    }
    ClosePage();
    map.Clear();
    CDlgGetPicture& second = OpenPage(MakeRequest());
    // The count has gone on from the first page, so this page's first tick centres and stops the
    // timer.
    second.OnTimer(1);
    EXPECT_EQ(map.Count("update"), 1);
    EXPECT_FALSE(second.TimerRunning());
    second.m_btnCenter->click();
    EXPECT_EQ(map.Count("update"), 2);
}

TEST_F(ReportPageTest, WithoutAPositionNothingIsCentredAndWithoutAMapThePageStillOpens) {
    reporttest::RecordedMapView map;
    ScopedMarrowinCalls scoped(map.Table());
    ReportRequest request = MakeRequest();
    // With no longitude there is no position: neither the opening nor the button's handler may
    // reach the map's centre call.
    request.longitudeText.clear();
    CDlgGetPicture& page = OpenPage(request);
    page.OnCenterVehicle();
    EXPECT_EQ(map.Count("centre"), 0);
    EXPECT_EQ(map.Count("update"), 0);
    ClosePage();

    map.Clear();
    // A failed start of the map leaves the handle at 0, and then centring must not update it and
    // closing must not free it.
    map.initResult = -1;
    CDlgGetPicture& mapless = OpenPage(MakeRequest());
    EXPECT_EQ(mapless.m_map.MapHandle(), 0);
    EXPECT_TRUE(mapless.isVisible());
    mapless.OnCenterVehicle();
    mapless.close();
    EXPECT_EQ(map.Count("update"), 0);
    EXPECT_EQ(map.Count("free"), 0);
}

TEST_F(ReportPageTest, CollectedNotesEndWithTheOperatorAndLongLinesAreCut) {
    CDlgGetPicture& page = OpenPage(MakeRequest());
    CDlgPrintNotes& notes = *page.NotesPage();
    notes.m_editNotes->clear();
    // An empty box still counts as one empty line; the operator's line goes last.
    notes.CollectNotes();
    EXPECT_EQ(notes.m_printLines, (std::vector<QString>{"", T(11244) + ":admin"}));

    // A pair of surrogates straddling the cut is dropped whole.
    const QString pair = QString::fromUtf8("\xF0\x9F\x9A\x8C");
    notes.m_editNotes->setPlainText(QString(300, 'n') + "\n" + QString(258, 'p') + pair + "tail");
    notes.CollectNotes();
    // A line keeps at most 259 units. The pair takes units 259 and 260 after the 258 letters, so a
    // plain cut would keep half of it; the line ends at 258 instead.
    ASSERT_EQ(notes.m_printLines.size(), 3u);
    EXPECT_EQ(notes.m_printLines[0], QString(259, 'n'));
    EXPECT_EQ(notes.m_printLines[1], QString(258, 'p'));
}

TEST_F(ReportPageTest, TheWallsReportCommandRunsThePageWindowModallyUntilEsc) {
    QWidget mainWindow;
    mainWindow.show();
    VideoWallTools tools;
    ConnectReportPage(tools, &mainWindow);
    ASSERT_TRUE(tools.showReport);
    bool seen = false;
    // Queued before the call because showReport blocks in its own event loop, where the timer then
    // fires. Esc at the end is what lets the call return.
    QTimer::singleShot(0, [&] {
        auto* page = dynamic_cast<CDlgGetPicture*>(QApplication::activeModalWidget());
        ASSERT_NE(page, nullptr);
        seen = true;
        EXPECT_EQ(page->parentWidget(), &mainWindow);
        EXPECT_EQ(page->windowModality(), Qt::WindowModal);
        EXPECT_EQ(page->m_pictures.size(), 4u);
        EXPECT_EQ(page->m_strSpeed, "12.3 km/h");
        // The notes page stays usable beside the modal page.
        EXPECT_TRUE(page->NotesPage()->isEnabled());
        QTest::keyClick(page, Qt::Key_Escape);
    });
    tools.showReport(MakeRequest());
    EXPECT_TRUE(seen);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The notes page is a top-level window of its own, so a leftover one is looked for among
    // those.
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<CDlgPrintNotes*>(window), nullptr);
    EXPECT_TRUE(mainWindow.findChildren<CDlgGetPicture*>().isEmpty());
}

}  // namespace
