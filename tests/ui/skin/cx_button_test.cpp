// Image buttons on the generated theme: state pictures, the image rules,
// captions and the notices to the parent.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <vector>

#include "platform/gui/app_message.h"
#include "platform/gui/dc.h"
#include "tests/ui/ui_test_support.h"
#include "ui/skin/cx_button.h"
#include "ui/skin/cx_notify_buttons.h"
#include "ui/skin/cx_text_button.h"
#include "ui/skin/img_base.h"

namespace {

using uitest::DefaultTheme;
using uitest::Grab;

// The picture a state image gives when stretched over the button.
QImage Stretched(const QString& path, QSize size) {
    QImage canvas(size, QImage::Format_RGB32);
    // Black shows wherever the image fails to cover the canvas, so an incomplete stretch would not
    // match the button.
    canvas.fill(Qt::black);
    gui::Dc dc(&canvas);
    auto image = CreateImgObject(1);
    image->Load(path);
    image->Draw(dc, 0, 0, size.width(), size.height());
    return canvas;
}

void SendEnter(QWidget& widget) {
    // The event is sent directly, so hover doesn't depend on where the real pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(&widget, &enter);
}

void SendLeave(QWidget& widget) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &leave);
}

TEST(ButtonStateTest, StateTable) {
    struct Case {
        bool checked, selected, hovered, disabled;
        int state;
    };
    // The rows fix an order of precedence: selected (2) beats everything, then hovered (1), then
    // checked (2), and disabled (3) counts only when none of these is set. So a disabled button
    // under the pointer still gives 1, and a checked one under the pointer gives 1 instead of 2.
    const Case cases[] = {
        {false, false, false, false, 0}, {false, false, false, true, 3}, {false, false, true, false, 1},
        {false, false, true, true, 1},   {false, true, false, false, 2}, {false, true, true, true, 2},
        {true, false, false, false, 2},  {true, false, false, true, 2},  {true, false, true, false, 1},
        {true, true, true, false, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ButtonDrawState(c.checked, c.selected, c.hovered, c.disabled), c.state)
            << c.checked << c.selected << c.hovered << c.disabled;
}

class CxButtonTest : public uitest::UiTest {};

TEST_F(CxButtonTest, EachStateShowsItsImage) {
    const QString theme = DefaultTheme();
    const QString normal = theme + "btn_bk.jpg";
    const QString pressed = theme + "btn_bk_over.jpg";
    const QString hover = uitest::ThemeRoot() + "msgbox/info.bmp";
    const QString disabled = theme + "btn_bk_unenable.jpg";
    CCxButton button(5);
    button.move(7, 9);
    button.SetImages(normal, pressed, hover, disabled);
    EXPECT_EQ(button.GetDlgCtrlID(), 5);
    // The position comes from move(), the size from the normal image.
    EXPECT_EQ(button.geometry(), QRect(7, 9, 76, 24));
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    const QSize size = button.size();
    EXPECT_EQ(Grab(button), Stretched(normal, size));
    SendEnter(button);
    EXPECT_EQ(button.GetState(), 1);
    EXPECT_EQ(Grab(button), Stretched(hover, size));
    // The pointer is still over the button here, so this also shows that pressed wins over hover.
    button.setDown(true);
    EXPECT_EQ(Grab(button), Stretched(pressed, size));
    button.setDown(false);
    // The leave has to come before disabling: hover takes precedence over disabled, and the button
    // would go on showing the hover image.
    SendLeave(button);
    button.setEnabled(false);
    EXPECT_EQ(Grab(button), Stretched(disabled, size));
    // A checked button never shows the disabled image; hovering and leaving
    // take it to the hover image and back.
    button.m_bChecked = 1;
    EXPECT_EQ(Grab(button), Stretched(pressed, size));
    button.setEnabled(true);
    SendEnter(button);
    EXPECT_EQ(Grab(button), Stretched(hover, size));
    SendLeave(button);
    EXPECT_EQ(Grab(button), Stretched(pressed, size));
    // A click does not toggle the owner's flag.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(button.m_bChecked, 1);
    // m_bChecked is separate from Qt's own check state, which stays false even while the button is
    // drawn as checked.
    EXPECT_FALSE(button.isChecked());
}

TEST_F(CxButtonTest, ImageRules) {
    const QString theme = DefaultTheme();
    const QString common = uitest::ThemeRoot() + "btn_common.jpg";
    const QString commonSelected = uitest::ThemeRoot() + "btn_common_sel.jpg";
    CCxButton button;
    // Normal and pressed given: hover falls back on pressed, disabled on normal.
    button.SetImages(common, commonSelected);
    // The size of the given normal image; the button is always fitted to it.
    EXPECT_EQ(button.size(), QSize(69, 22));
    SendEnter(button);
    EXPECT_EQ(Grab(button), Stretched(commonSelected, button.size()));
    SendLeave(button);
    button.setEnabled(false);
    EXPECT_EQ(Grab(button), Stretched(common, button.size()));
    button.setEnabled(true);
    // A normal image without a pressed one: the theme's defaults.
    button.SetImages(common);
    // Without a pressed image the given normal one is dropped too: the size goes from 69 by 22
    // back to the theme's 76 by 24.
    EXPECT_EQ(button.size(), QSize(76, 24));
    EXPECT_EQ(Grab(button), Stretched(theme + "btn_bk.jpg", button.size()));
    // A missing normal image: the button shrinks to nothing.
    button.move(3, 4);
    button.SetImages("/nonexistent/normal.jpg", commonSelected);
    // The valid pressed image doesn't help, since the size follows the normal one. The position is
    // kept.
    EXPECT_EQ(button.geometry(), QRect(3, 4, 0, 0));
    CCxLongTextButton wide;
    wide.SetImages();
    // The wide button differs in its default images only; with a pair of images given it takes
    // their size like the plain one.
    EXPECT_EQ(wide.size(), QSize(120, 24));
    EXPECT_EQ(Grab(wide), Stretched(theme + "btn_long_bk.jpg", wide.size()));
    wide.SetImages(common, commonSelected);
    EXPECT_EQ(wide.size(), QSize(69, 22));
}

TEST_F(CxButtonTest, CaptionPlacementAndColours) {
    CCxButton button;
    button.SetImages();
    button.SetText("Mg");
    // The bare face, to prove that the caption changed the picture.
    const QImage face = Stretched(DefaultTheme() + "btn_bk.jpg", button.size());
    const QImage withCaption = Grab(button);
    EXPECT_NE(withCaption, face);
    // Dark caption pixels, to the left with m_nTextX 50 and centred with -1.
    const auto darkBounds = [](const QImage& image) {
        // Starts out null and stays so when no pixel is darker than 90, which the disabled check
        // below uses. The limit must lie below the greys of the button face, or the bounds would
        // take in the background.
        QRect bounds;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 90) bounds |= QRect(x, y, 1, 1);
        return bounds;
    };
    const QRect centred = darkBounds(withCaption);
    // Half of the 76-pixel width; the tolerance allows for the uneven space around the glyphs.
    EXPECT_NEAR(centred.center().x(), 38, 2);
    button.m_nTextX = 50;
    const QRect left = darkBounds(Grab(button));
    // The first dark pixel may lie a little to the right of 50, because a glyph needn't begin at
    // its origin.
    EXPECT_GE(left.left(), 50);
    EXPECT_LE(left.left(), 52);
    // m_nTextX shifts the caption sideways only.
    EXPECT_EQ(left.top(), centred.top());
    // The text button draws the same caption one pixel lower.
    CCxTextButton textButton;
    textButton.SetImages();
    textButton.SetText("Mg");
    EXPECT_EQ(darkBounds(Grab(textButton)).top(), centred.top() + 1);
    // Disabled captions are grey; hot colours apply to hover.
    button.setEnabled(false);
    const QImage greyed = Grab(button);
    bool grey = false;
    for (int x = 0; x < greyed.width(); ++x)
        for (int y = 0; y < greyed.height(); ++y) grey |= qGray(greyed.pixel(x, y)) < 150;
    EXPECT_TRUE(grey);
    // Together with the check above, this puts the disabled caption between the two limits: some
    // pixel is darker than 150, but none is darker than 90.
    EXPECT_TRUE(darkBounds(greyed).isNull());
    button.setEnabled(true);
    button.SetHotTextColor(RGB(255, 0, 0));
    SendEnter(button);
    const QImage hot = Grab(button);
    bool red = false;
    for (int x = 0; x < hot.width(); ++x)
        for (int y = 0; y < hot.height(); ++y) {
            const QRgb p = hot.pixel(x, y);
            // Wide limits, because smoothed glyph edges mix the red with the face; one nearly pure
            // pixel is enough.
            red |= qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80;
        }
    EXPECT_TRUE(red);
}

TEST_F(CxButtonTest, TextButtonCaptionRules) {
    CCxTextButton button;
    button.SetImages();
    // Qt's setText and the button's SetText are two different sources of the caption: this one is
    // the window text, which is drawn only while no text has been given through SetText.
    button.setText("Window");
    Grab(button);
    EXPECT_EQ(button.Caption(), "Window");
    button.SetText("Set");
    button.setText("Changed");
    Grab(button);
    // A text given through SetText hides later changes of the window text.
    EXPECT_EQ(button.Caption(), "Set");
    button.SetText("");
    Grab(button);
    // An empty text uncovers the window text again, and it is the latest one, not the "Window"
    // from the start.
    EXPECT_EQ(button.Caption(), "Changed");
    CCxTextButton same;
    same.SetImages();
    same.SetText("Changed");
    // Compares the pixels as well, so the caption is shown to be drawn and not just reported.
    EXPECT_EQ(Grab(button), Grab(same));
}

// Records the messages the buttons send.
class Recorder : public QWidget, public MessageReceiver {
public:
    // Only these two messages are recorded, so anything else that reaches the window can't disturb
    // the comparison of the list.
    Recorder() : MessageReceiver(this) {
        for (UINT message : {WM_CXBUTTON_HOVER, WM_CXBUTTON_PRESS})
            OnMessage(message, [this](AppMessage& m) {
                seen.push_back({m.Message(), m.WParam(), m.LParam()});
                return LRESULT(0);
            });
    }
    struct Seen {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        // Lets whole vectors be compared, which checks order, number and parameters in one step.
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
};

TEST_F(CxButtonTest, MenuAndPtzButtonsTellTheirParent) {
    // Declared before the buttons, so it is destroyed after them; a Qt parent deletes the children
    // it still has, and these live on the stack.
    Recorder parent;
    CCxMenuButton menu(41, &parent);
    menu.SetImages();
    CCxPTZButton ptz(42, &parent);
    ptz.SetImages();
    int clicks = 0;
    QObject::connect(&ptz, &QPushButton::clicked, [&] { ++clicks; });
    SendEnter(menu);
    QTest::mouseClick(&ptz, Qt::LeftButton);
    // wParam carries the button's id. The PTZ button reports press and release separately, so a
    // parent can act for as long as the button is held; entering the menu button gives a single
    // notice.
    EXPECT_EQ(parent.seen, (std::vector<Recorder::Seen>{{WM_CXBUTTON_HOVER, 41, 0},
                                                         {WM_CXBUTTON_PRESS, 42, WM_LBUTTONDOWN},
                                                         {WM_CXBUTTON_PRESS, 42, WM_LBUTTONUP}}));
    // The notices come in addition to Qt's clicked signal and don't replace it.
    EXPECT_EQ(clicks, 1);
    // Without a receiving parent nothing is sent and nothing breaks.
    CCxMenuButton alone(43);
    SendEnter(alone);
    // The hover state is kept by the button itself and needs no parent.
    EXPECT_TRUE(alone.IsHovered());
}

}  // namespace
