// The popup base on the generated theme: frame, strips, caption, exit,
// resizing, dragging, creation failure and the members kept for dialogs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "platform/gui/dc.h"
#include "tests/ui/ui_test_support.h"
#include "ui/skin/cx_button.h"
#include "ui/layout/dialog_units.h"
#include "ui/popups/dlg_popup_base.h"
#include "ui/skin/global_font.h"
#include "ui/popups/message_box.h"
#include "ui/skin/path_manager.h"
#include "ui/popups/wnd_popo_title.h"
#include "ui/popups/wnd_shadow.h"

namespace {

using uitest::Grab;
using uitest::PixelAt;

class Popup : public CDlgPopupBase {
public:
    explicit Popup(int createResult = 0) : CDlgPopupBase(QSize(187, 96)), createResult_(createResult) {}
    int OnCreateEx() override { return createResult_; }
    void OnCancel() override {
        ++cancels;
        CDlgPopupBase::OnCancel();
    }
    int cancels = 0;

private:
    int createResult_;
};

// The limit of 120 has to lie below the greys of the title gradient, so that only caption or
// button pixels count as dark; the caption test first proves this on a strip without a caption.
bool Dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 120; }

// Dark pixels in the columns [from, to) of the title strip's rows.
int DarkInTitle(const QImage& image, int from, int to) {
    int count = 0;
    // The strip covers rows 1 to 30 of the dialog; rows 5 to 26 stay clear of its edges.
    for (int y = 5; y < 27; ++y)
        for (int x = from; x < to; ++x) count += Dark(image, x, y);
    return count;
}

void SendMouse(QWidget& widget, QEvent::Type type, QPoint local, QPoint global) {
    // Local and global positions are separate so that a drag can change only the global one, as
    // happens when the widget follows the pointer. On release the button is still named as the
    // cause, but it is no longer among the buttons held down.
    QMouseEvent event(type, QPointF(local), QPointF(global), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

class PopupBaseTest : public uitest::UiTest {};

TEST_F(PopupBaseTest, TemplateSizeFollowsDialogUnits) {
    // Four units across and eight down make exactly one base unit of the font, so this rectangle
    // yields the two factors used in the expectations below.
    const RECT base = DialogUnitsToPixels(RECT{0, 0, 4, 8}, CGlobalFont::GetNormalFont());
    EXPECT_GT(base.right, 3);
    EXPECT_GT(base.bottom, 8);
    const RECT box = DialogUnitsToPixels(RECT{2, 4, 187, 96}, CGlobalFont::GetNormalFont());
    // Rounded to the nearest pixel by adding half the divisor: with a base width of 7, (187 * 7 +
    // 2) / 4 gives 327 for the exact 327.25.
    EXPECT_EQ(box.right, (187 * base.right + 2) / 4);
    EXPECT_EQ(box.bottom, (96 * base.bottom + 4) / 8);
    EXPECT_EQ(box.left, (2 * base.right + 2) / 4);
    Popup popup;
    EXPECT_EQ(popup.size(), QSize(box.right, box.bottom));
}

TEST_F(PopupBaseTest, FrameWhiteAreaAndStripGradients) {
    Popup popup;
    ASSERT_TRUE(popup.Create());
    const QImage image = Grab(popup);
    const int w = image.width();
    const int h = image.height();
    const CPathManager& theme = CPathManager::Instance();
    const COLORREF dialog = theme.m_dwRGBDlgPopupBase;
    EXPECT_EQ(dialog, RGB(36, 40, 46));
    // The one-pixel ring keeps the dialog colour; inside it the area is white.
    for (const QPoint& ring : {QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, 0), QPoint(w / 2, h - 1)})
        EXPECT_EQ(PixelAt(image, ring.x(), ring.y()), dialog) << ring.x() << "," << ring.y();
    // Row 31 is the first one below the title strip and row h - 12 the last one above the bottom
    // strip, so these four points sit in the corners of the white area.
    for (const QPoint& white : {QPoint(1, 31), QPoint(w - 2, 31), QPoint(1, h - 12), QPoint(w - 2, h - 12)})
        EXPECT_EQ(PixelAt(image, white.x(), white.y()), 0xFFFFFFu) << white.x() << "," << white.y();
    // The strips: the top one from the first title colour down, the bottom
    // one the other way, both lighter towards the white area.
    const int x = w - 60;
    // Column w - 60 lies left of the exit button, which begins at w - 26, and the popup has no
    // caption, so only the gradient is measured here.
    EXPECT_EQ(PixelAt(image, x, 1), theme.m_dwRGBWndPopoTitle[0]);
    EXPECT_GT(qGray(image.pixel(x, 30)), qGray(image.pixel(x, 1)));
    EXPECT_EQ(PixelAt(image, x, h - 11), theme.m_dwRGBWndPopoTitle[1]);
    EXPECT_LT(qGray(image.pixel(x, h - 2)), qGray(image.pixel(x, h - 11)));
    EXPECT_EQ(popup.TitleBar()->geometry(), QRect(1, 1, w - 2, 30));
    EXPECT_EQ(popup.BottomStrip()->geometry(), QRect(1, h - 11, w - 2, 10));
    EXPECT_FALSE(popup.TitleBar()->IsBottomStrip());
    EXPECT_TRUE(popup.BottomStrip()->IsBottomStrip());
    EXPECT_EQ(popup.BottomStrip()->ExitButton(), nullptr);
}

TEST_F(PopupBaseTest, CaptionIsCutAHundredPixelsFromTheRight) {
    Popup popup;
    ASSERT_TRUE(popup.Create());
    const int w = popup.width();
    // No caption: nothing dark between the left edge and the exit button.
    EXPECT_EQ(DarkInTitle(Grab(popup), 1, w - 27), 0);
    // Eighty wide letters are meant to overrun the strip, so the caption must be cut.
    popup.setWindowTitle(QString(80, u'W'));
    const QImage image = Grab(popup);
    // Shows that the caption was painted at all; otherwise the check for an empty right part would
    // pass on a blank strip.
    EXPECT_GT(DarkInTitle(image, 11, w - 101), 0);
    // The strip starts one pixel in, so its right-100 is the dialog's w-100.
    EXPECT_EQ(DarkInTitle(image, w - 100, w - 27), 0);
}

TEST_F(PopupBaseTest, ExitButtonCancelsAndAMissingImageHidesIt) {
    Popup popup;
    ASSERT_TRUE(popup.Create());
    // open() returns at once, so the test can go on to click while the dialog is up.
    popup.open();
    CCxButton* exit = popup.TitleBar()->ExitButton();
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->GetDlgCtrlID(), CWndPopoTitle::kExitButtonId);
    // In the strip's coordinates; add 1 for the dialog's.
    EXPECT_EQ(exit->geometry(), QRect(popup.TitleBar()->width() - 25, 4, 20, 22));
    QTest::mouseClick(exit, Qt::LeftButton);
    // The click has to travel from the button through the strip to the dialog's virtual OnCancel,
    // which is what the counter sees.
    EXPECT_EQ(popup.cancels, 1);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(popup.result(), IDCANCEL);
    // Without the exit image the button has no size to be clicked.
    exit->SetImages("/nonexistent/top_tag_btn_exit.jpg", "/nonexistent/top_tag_btn_exit_over.jpg");
    EXPECT_EQ(exit->size(), QSize(0, 0));
    // Escape cancels too.
    popup.open();
    QTest::keyClick(&popup, Qt::Key_Escape);
    // The counter runs on from the click above, so 2 means exactly one more cancel.
    EXPECT_EQ(popup.cancels, 2);
}

TEST_F(PopupBaseTest, ResizeKeepsTheStripsAndMovesTheMask) {
    Popup popup;
    ASSERT_TRUE(popup.Create());
    const QRect title = popup.TitleBar()->geometry();
    const QRect bottom = popup.BottomStrip()->geometry();
    const int w = popup.width();
    const int h = popup.height();
    popup.show();
    EXPECT_FALSE(popup.mask().contains(QPoint(w + 30, h + 10)));
    popup.resize(w + 40, h + 20);
    // The strips keep the geometry they got at creation and don't stretch with the dialog; a
    // dialog that resizes itself can't count on them to follow.
    EXPECT_EQ(popup.TitleBar()->geometry(), title);
    EXPECT_EQ(popup.BottomStrip()->geometry(), bottom);
    // This point lay outside the old mask. Had the mask kept its first size, the newly gained area
    // would be clipped away.
    EXPECT_TRUE(popup.mask().contains(QPoint(w + 30, h + 10)));
    EXPECT_TRUE(popup.mask().boundingRect().contains(QRect(0, 0, w + 40, h + 20)));
}

TEST_F(PopupBaseTest, DraggingTheSurfaceOrStripMovesTheDialogAChildDoesNot) {
    Popup popup;
    ASSERT_TRUE(popup.Create());
    QPushButton child(&popup);
    child.setGeometry(60, 50, 40, 20);
    popup.move(100, 100);
    popup.show();
    // The white area.
    SendMouse(popup, QEvent::MouseButtonPress, {20, 60}, {1000, 1000});
    // The dialog moves by the change of the global position: (100, 100) plus (10, 20) gives (110,
    // 120). The local point stays the same throughout.
    SendMouse(popup, QEvent::MouseMove, {20, 60}, {1010, 1020});
    SendMouse(popup, QEvent::MouseButtonRelease, {20, 60}, {1010, 1020});
    EXPECT_EQ(popup.pos(), QPoint(110, 120));
    // The title strip.
    SendMouse(*popup.TitleBar(), QEvent::MouseButtonPress, {20, 10}, {500, 500});
    // The strip is a child widget, yet dragging it moves the whole dialog: (110, 120) plus (-5, 5)
    // gives (105, 125).
    SendMouse(*popup.TitleBar(), QEvent::MouseMove, {20, 10}, {495, 505});
    SendMouse(*popup.TitleBar(), QEvent::MouseButtonRelease, {20, 10}, {495, 505});
    EXPECT_EQ(popup.pos(), QPoint(105, 125));
    // A child control takes the press itself.
    QTest::mousePress(&child, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(&child, QPoint(30, 15));
    QTest::mouseRelease(&child, Qt::LeftButton, {}, QPoint(30, 15));
    EXPECT_EQ(popup.pos(), QPoint(105, 125));
}

TEST_F(PopupBaseTest, CreationRefusedByTheHookFailsDoModal) {
    Popup refusing(-1);
    // The hook's -1 makes DoModal return before it waits for input; a dialog that opened here
    // would block the test.
    EXPECT_EQ(refusing.DoModal(), -1);
    EXPECT_FALSE(refusing.IsCreated());
    Popup accepting;
    EXPECT_TRUE(accepting.Create());
    // Kept to show that the second Create reports success without building a new title strip.
    CWndPopoTitle* const title = accepting.TitleBar();
    EXPECT_TRUE(accepting.Create());  // once only
    EXPECT_EQ(accepting.TitleBar(), title);
}

TEST_F(PopupBaseTest, KeptMembers) {
    Popup popup;
    ASSERT_TRUE(popup.Create());
    popup.SetTitleText("stored");
    EXPECT_EQ(popup.TitleBar()->TitleText(), "stored");
    EXPECT_EQ(popup.TitleColor(0), 0xB4B4B4u);
    EXPECT_EQ(popup.TitleColor(1), 0xFFFFFFu);
    EXPECT_EQ(popup.BottomColor(0), 0xFFFFFFu);
    EXPECT_EQ(popup.BottomColor(1), 0xE0E0E0u);
    popup.SetTitleColors(1, 2);
    EXPECT_EQ(popup.TitleColor(1), 2u);
    popup.SetBottomColors(RGB(255, 0, 0), RGB(0, 0, 255));
    // Sixty rows high, so that the lowest 41 rows are 19 to 59 and row 18 is the last one left
    // white.
    QImage canvas(10, 60, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    gui::Dc dc(&canvas);
    popup.DrawBottomGradient(dc, RECT{0, 0, 10, 60});
    EXPECT_EQ(PixelAt(canvas, 5, 18), 0xFFFFFFu);  // above the lowest 41 rows
    EXPECT_EQ(PixelAt(canvas, 5, 19), RGB(255, 0, 0));
    // A loose bound, since the last row only has to come close to the end colour.
    EXPECT_GT(GetBValue(PixelAt(canvas, 5, 59)), 200);
    popup.move(10, 10);
    popup.MoveBy(QPoint(5, 7));  // from the stored (0, 0)
    EXPECT_EQ(popup.pos(), QPoint(15, 17));
    // MoveBy moves by the difference from the point of the previous call: (6, 7) after (5, 7) is
    // one pixel to the right, from 15 to 16.
    popup.MoveBy(QPoint(6, 7));
    EXPECT_EQ(popup.pos(), QPoint(16, 17));
    // This one takes a plain offset instead: (16, 17) plus (-4, 3) gives (12, 20).
    popup.TitleBar()->MoveParentBy(QPoint(-4, 3));
    EXPECT_EQ(popup.pos(), QPoint(12, 20));
    QWidget child(&popup);
    child.setGeometry(1, 1, 9, 8);
    popup.MoveCtrl(40, 50, &child);
    // MoveCtrl changes the position only; the size of 9 by 8 is kept.
    EXPECT_EQ(child.geometry(), QRect(40, 50, 9, 8));
}

TEST_F(PopupBaseTest, ShadowOnlyAfterTheSetUp) {
    {
        Popup popup;
        ASSERT_TRUE(popup.Create());
        // Relies on no earlier test in the process having left the shadow set up.
        EXPECT_FALSE(CWndShadow::IsInitialized());
        EXPECT_EQ(popup.Shadow().Window(), nullptr);
    }
    CWndShadow::Initialize();
    Popup popup;
    ASSERT_TRUE(popup.Create());
    // A shadow made by Create outlives this call, as the checks below show. Calling it before any
    // assertion can end the test also keeps the set-up from leaking into later tests.
    CWndShadow::Uninitialize();
    QWidget* shadow = popup.Shadow().Window();
    ASSERT_NE(shadow, nullptr);
    popup.move(200, 150);
    popup.show();
    EXPECT_TRUE(shadow->isVisible());
    const int spread = CWndShadow::kSharpness;
    // The popup's rectangle shifted by 5 both ways, then widened on each side by the blur.
    EXPECT_EQ(shadow->geometry(), popup.geometry().translated(5, 5).adjusted(-spread, -spread, spread, spread));
    QImage picture(shadow->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, which the default flags would paint and
    // which could spoil the alpha values read below.
    shadow->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRgb centre = picture.pixel(picture.width() / 2, picture.height() / 2);
    EXPECT_EQ(qAlpha(centre), CWndShadow::kDarkness);
    EXPECT_EQ(qRed(centre), 0);
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    popup.hide();
    EXPECT_FALSE(shadow->isVisible());
}

}  // namespace
