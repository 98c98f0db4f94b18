/*
 * Checks the window helpers on real QWidgets: client size, rounded masks, the translucency switch,
 * moving, and floating a child above its window and docking it again. The helpers work on the
 * widget they are given, so the tests read the outcome back from Qt's own geometry, flags and
 * parent links. Null widgets are passed to several of the helpers as well.
 */
#include "platform/gui/window_helpers.h"

#include <gtest/gtest.h>

#include <QRegion>
#include <QWidget>

namespace {

TEST(WindowHelpersTest, ClientRectIsTheWidgetSizeFromTheOrigin) {
    QWidget window;
    window.resize(30, 20);
    const RECT client = gui::ClientRect(&window);
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.top, 0);
    EXPECT_EQ(client.right, 30);
    EXPECT_EQ(client.bottom, 20);
    EXPECT_EQ(gui::ClientRect(nullptr).right, 0);
}

TEST(WindowHelpersTest, RoundedMaskCutsTheCornersAndExcludesRightAndBottom) {
    QWidget window;
    window.resize(50, 40);
    // The rectangle is smaller than the 50 x 40 window, so the mask must follow the rectangle and
    // not the widget.
    gui::SetRoundedMask(&window, RECT{0, 0, 40, 30}, 10, 10);
    const QRegion mask = window.mask();
    struct Case {
        QPoint point;
        bool inside;
    };
    // Right and bottom are exclusive: x = 39 is the last column inside and 40 is out. The 10 is
    // the full width of the corner ellipse, so the curve ends 5 pixels in and (5, 0) belongs to
    // the mask; with a radius of 10 it would be cut off.
    const Case cases[] = {
        {{0, 0}, false},   {{39, 0}, false}, {{0, 29}, false}, {{39, 29}, false},
        {{20, 15}, true},  {{5, 0}, true},   {{0, 15}, true},  {{39, 15}, true},
        {{40, 15}, false}, {{20, 30}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mask.contains(c.point), c.inside) << c.point.x() << "," << c.point.y();
    }
}

TEST(WindowHelpersTest, TranslucencyToggleIsKeptOnTheWidget) {
    QWidget window;
    QWidget other;
    EXPECT_FALSE(gui::IsTranslucent(&window));
    // The return value is the new state, not the previous one.
    EXPECT_TRUE(gui::ToggleTranslucent(&window));
    EXPECT_TRUE(gui::IsTranslucent(&window));
    EXPECT_FALSE(gui::IsTranslucent(&other));
    EXPECT_FALSE(gui::ToggleTranslucent(&window));
    EXPECT_FALSE(gui::IsTranslucent(&window));
    EXPECT_FALSE(gui::ToggleTranslucent(nullptr));
}

TEST(WindowHelpersTest, MoveWindowPlacesAChildInItsParentsCoordinates) {
    QWidget parent;
    // The parent sits away from the screen origin, so screen coordinates would give a different
    // position.
    parent.move(300, 200);
    parent.resize(200, 100);
    QWidget* child = new QWidget(&parent);
    gui::MoveWindow(child, 10, 20, 30, 40);
    EXPECT_EQ(child->geometry(), QRect(10, 20, 30, 40));
    EXPECT_EQ(child->mapTo(&parent, QPoint(0, 0)), QPoint(10, 20));
}

TEST(WindowHelpersTest, AFloatedChildIsAnOnTopTranslucentToolWindowUntilDockedAgain) {
    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    // The page lies between the window and the bar, which makes the bar's parent differ between
    // floating (the window) and docked (the page).
    QWidget* page = new QWidget(&parent);
    page->show();
    QWidget* bar = new QWidget(page);
    QWidget* button = new QWidget(bar);
    bar->show();

    // Owned by the window of the widget it floats for.
    gui::FloatOnTop(bar, page);
    EXPECT_EQ(bar->parentWidget(), &parent);
    EXPECT_TRUE(bar->isWindow());
    const Qt::WindowFlags floating = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    EXPECT_EQ(bar->windowFlags() & floating, floating);
    EXPECT_TRUE(gui::IsTranslucent(bar));
    EXPECT_NEAR(bar->windowOpacity(), 128.0 / 255.0, 0.01);
    // Qt hides a widget when its parent changes, so both helpers have to show the bar again.
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(button->parentWidget(), bar);
    gui::MoveWindow(bar, 500, 600, 300, 69);  // in screen coordinates now
    EXPECT_EQ(bar->geometry(), QRect(500, 600, 300, 69));

    gui::DockInParent(bar, page);
    EXPECT_EQ(bar->parentWidget(), page);
    EXPECT_FALSE(bar->isWindow());
    EXPECT_FALSE(gui::IsTranslucent(bar));
    EXPECT_DOUBLE_EQ(bar->windowOpacity(), 1.0);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(button->parentWidget(), bar);
    // After docking, the same call takes positions relative to the page again.
    gui::MoveWindow(bar, 4, 229, 392, 69);
    EXPECT_EQ(bar->mapTo(page, QPoint(0, 0)), QPoint(4, 229));

    gui::FloatOnTop(nullptr, page);
    gui::DockInParent(nullptr, &parent);
}

}  // namespace
