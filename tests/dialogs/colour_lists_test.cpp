// The colour lists as a user sees them (row heights, colours by selection
// and focus, the lane of a channel list) and the I/O configuration popup.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "dialogs/dlg_io_config.h"
#include "dialogs/list_channel_record.h"
#include "tests/app/app_test_home.h"

namespace {

// Turns Qt's 0xRRGGBB order into a COLORREF, which keeps red in the lowest byte. The expected
// numbers below therefore read backwards: 0x0A0AFF is red 255, green 10, blue 10.
COLORREF ListPixel(const QImage& image, int x, int y) {
    const QRgb pixel = image.pixel(x, y);
    return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

// Asks for the active group explicitly, so the result does not depend on which window is active at
// the time of the call.
COLORREF HighlightOf(const QWidget& widget) {
    const QColor colour = widget.palette().color(QPalette::Active, QPalette::Highlight);
    return RGB(colour.red(), colour.green(), colour.blue());
}

class ColourListsTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        LoadSettings();
    }
    // Two rows, the first selected, in a shown window whose edit has the focus.
    void Fill(CListColor& list, int columns) {
        list.setColumnCount(columns);
        // The parent is set before the window is shown, so that showing the window shows the list
        // with it.
        list.setParent(&window);
        // The 30 pixels above the list leave room for the edit that holds the focus.
        list.setGeometry(0, 30, 480, 200);
        for (const char* name : {"CH1", "CH2"}) list.addTopLevelItem(new QTreeWidgetItem(QStringList{name}));
        list.setCurrentItem(list.topLevelItem(0));
        window.resize(480, 240);
        window.show();
        window.activateWindow();
        focusHolder->setFocus();
        // Activation and focus arrive through the event loop, so the test waits for them; a grab
        // taken too early could show the wrong selection colour.
        ASSERT_TRUE(QTest::qWaitFor([&] { return focusHolder->hasFocus(); }));
    }
    // A list made in a test leaves this window when it goes.
    QWidget window;
    // Owned by the window, which must be declared first because its address is used here.
    QLineEdit* focusHolder = new QLineEdit(&window);
    static void SaveGrab(const QImage& image, const char* name) {
        if (const char* folder = getenv("UI_GRAB_DIR")) image.save(QString(folder) + "/" + name);
    }
};

TEST_F(ColourListsTest, RowsTakeTheChosenHeightOrTheirOwn) {
    CListColor list;
    Fill(list, 1);
    const int natural = list.visualItemRect(list.topLevelItem(0)).height();
    list.SetRowHeight(30);
    EXPECT_EQ(list.visualItemRect(list.topLevelItem(0)).height(), 30);
    // Rows are measured from the top of the viewport, so the second one starts exactly where the
    // first one's 30 pixels end.
    EXPECT_EQ(list.visualItemRect(list.topLevelItem(1)).top(), 30);
    // Zero is not a height but the way back to the row's own one.
    list.SetRowHeight(0);
    EXPECT_EQ(list.visualItemRect(list.topLevelItem(0)).height(), natural);
}

TEST_F(ColourListsTest, ASelectedRowShowsTheHighlightOnlyWithFocusOrWhenAskedTo) {
    CListColor list;
    Fill(list, 2);
    list.SetRowHeight(24);
    const QRect row = list.visualItemRect(list.topLevelItem(0));
    const int x = 3, y = row.top() + 3, separatorY = row.bottom();
    QImage image = list.viewport()->grab().toImage();
    SaveGrab(image, "list_color_unfocused.png");
    EXPECT_EQ(ListPixel(image, x, y), 0xF2F2F2u);
    EXPECT_EQ(ListPixel(image, x, separatorY), 0xC7C7C7u);
    EXPECT_EQ(ListPixel(image, x, separatorY - 1), 0xC7C7C7u);
    EXPECT_EQ(ListPixel(image, x, separatorY - 2), 0xF2F2F2u);
    // The base list writes its test text into the further columns.
    const QRect further = list.visualRect(list.model()->index(1, 1));
    // Counts purely black pixels. One is enough to prove that text was drawn, without depending on
    // the font.
    int dark = 0;
    // The column may reach beyond the visible area, and reading a pixel outside the image is
    // invalid, hence the limit. The loop below stops above the two separator lines.
    for (int px = further.left(); px < std::min(further.right(), image.width()); ++px)
        for (int py = further.top(); py < further.bottom() - 2; ++py) dark += ListPixel(image, px, py) == 0;
    EXPECT_GT(dark, 0);

    list.SetShowSelAlways(true);
    EXPECT_EQ(ListPixel(list.viewport()->grab().toImage(), x, y), HighlightOf(list));
    // Switched off again so that the highlight checked next can only come from the focus.
    list.SetShowSelAlways(false);

    list.activateWindow();
    list.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.hasFocus(); }));
    image = list.viewport()->grab().toImage();
    SaveGrab(image, "list_color_focused.png");
    EXPECT_EQ(ListPixel(image, x, y), HighlightOf(list));
    const QRect second = list.visualItemRect(list.topLevelItem(1));
    EXPECT_EQ(ListPixel(image, x, second.top() + 3), 0xF2F2F2u);  // not selected
}

TEST_F(ColourListsTest, AChannelListDrawsItsDayLaneInTheFurtherColumns) {
    CListChannelRecord list;
    Fill(list, 2);
    list.setColumnWidth(0, 96);
    // 16 pixels for each hour. Together with the 96 pixels of the first column this fills the
    // list's 480.
    list.setColumnWidth(1, 24 * 16);
    SYSTEMTIME start{};
    start.wYear = 2024;
    start.wMonth = 5;
    start.wDay = 2;
    start.wHour = 1;
    list.AddRecord(&start, 600, TRUE, FALSE);
    // 01:00 is second 3600 of the day, and 600 s later is 4200.
    ASSERT_EQ(list.Lane().Cells(), (std::vector<ColorCell>{{3600, 4200, 0x0AFF0A}}));

    list.viewport()->update();
    QImage image = list.viewport()->grab().toImage();
    SaveGrab(image, "list_channel_record.png");
    const QRect cell = list.visualRect(list.model()->index(1, 1));
    // The separator takes the two lowest lines of the row, so the sample is moved up a little from
    // the middle.
    const int y = cell.top() + cell.height() / 2 - 2;
    const int hour = cell.left() + cell.width() / 24;  // 01:00 on the lane
    EXPECT_EQ(ListPixel(image, hour, y), 0x0AFF0Au);
    // The samples 2 pixels before and 6 pixels after the start must be plain background, which
    // bounds the bar on both sides.
    EXPECT_EQ(ListPixel(image, hour - 2, y), 0xF2F2F2u);
    EXPECT_EQ(ListPixel(image, hour + 6, y), 0xF2F2F2u);  // 600 s are 2.7 pixels here

    list.ClearRecords();
    // With the two flags swapped, the record is kept with another colour and a time far beyond the
    // 86400 seconds of a day. It stays in the lane's data, but nothing of it may be drawn.
    list.AddRecord(&start, 600, FALSE, TRUE);  // seconds since 1970: past the lane
    EXPECT_EQ(list.Lane().Cells().size(), 1u);
    EXPECT_EQ(list.Lane().Cells()[0].colour, 0x0A0AFFu);
    image = list.viewport()->grab().toImage();
    // ASSERT stops at the first wrong pixel instead of reporting a whole line of them.
    for (int px = cell.left(); px < std::min(cell.right(), image.width()); ++px) ASSERT_EQ(ListPixel(image, px, y), 0xF2F2F2u) << px;

    // The remaining cell starts long after second 5000, so the cut empties the lane.
    list.RemoveRecordsAfter(5000);
    EXPECT_TRUE(list.Lane().IsEmpty());
}

TEST_F(ColourListsTest, TheIoConfigurationPopupEndsWithItsButton) {
    for (auto [ok, expected] : {std::pair{true, IDOK}, {false, IDCANCEL}}) {
        CDlgIOConfig dialog;
        ASSERT_TRUE(dialog.Create());
        EXPECT_TRUE(dialog.OkButton()->isDefault());
        // The click has to be queued before DoModal, which does not return until the popup ends;
        // the timer fires inside its event loop. Naming the dialog as context drops the click if
        // the dialog is gone.
        QTimer::singleShot(0, &dialog, [&dialog, ok] { (ok ? dialog.OkButton() : dialog.CancelButton())->click(); });
        EXPECT_EQ(dialog.DoModal(), expected);
    }
}

}  // namespace
