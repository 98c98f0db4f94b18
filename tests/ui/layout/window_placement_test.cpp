// Where top-level windows open: pulled fully into the available area,
// centred on their owner, and the keeper doing both for a window that was
// placed off the screen before it was shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QScreen>

#include "tests/ui/ui_test_support.h"
#include "ui/layout/window_placement.h"

namespace {

TEST(WindowPlacementTest, AFrameIsMovedIntoTheAreaWithoutChangingItsSize) {
    const QRect area(0, 0, 1600, 1000);
    struct Case {
        QRect frame;
        QPoint placed;
    };
    const Case cases[] = {
        {QRect(100, 100, 500, 400), QPoint(100, 100)},     // inside: kept
        {QRect(-250, -257, 500, 400), QPoint(0, 0)},       // above and left
        {QRect(1400, 900, 500, 400), QPoint(1100, 600)},   // below and right
        {QRect(1100, 600, 500, 400), QPoint(1100, 600)},   // touching the far corner
        {QRect(-50, 300, 1800, 1200), QPoint(0, 0)},       // larger: its top-left on the area's
    };
    for (const Case& c : cases) {
        const QRect placed = placement::ClampToArea(c.frame, area);
        EXPECT_EQ(placed.topLeft(), c.placed) << c.frame.x() << "," << c.frame.y();
        EXPECT_EQ(placed.size(), c.frame.size());
    }
    // An area with an offset (a panel at the top) is honoured.
    EXPECT_EQ(placement::ClampToArea(QRect(10, 0, 100, 100), QRect(0, 30, 800, 570)).topLeft(), QPoint(10, 30));
    EXPECT_EQ(placement::CentreOn(QRect(0, 0, 1600, 1000), QSize(500, 400)), QRect(550, 300, 500, 400));
}

TEST(WindowPlacementTest, AFrameLargerThanTheAreaIsCutToItBeforeItIsMovedIn) {
    const QRect area(0, 30, 1600, 970);
    struct Case {
        QRect frame;
        QRect fitted;
    };
    const Case cases[] = {
        {QRect(100, 100, 500, 400), QRect(100, 100, 500, 400)},    // fits: kept
        {QRect(800, 0, 802, 1025), QRect(798, 30, 802, 970)},      // too high: cut, then moved in
        {QRect(-50, 300, 1800, 1200), QRect(0, 30, 1600, 970)},    // larger both ways: the area
        {QRect(1500, 40, 1700, 300), QRect(0, 40, 1600, 300)},     // too wide only
    };
    for (const Case& c : cases) EXPECT_EQ(placement::FitToArea(c.frame, area), c.fitted) << c.frame.x() << "," << c.frame.y();
}

class WindowKeeperTest : public uitest::UiTest {};

TEST_F(WindowKeeperTest, AWindowLargerThanTheScreenIsShrunkWhenShownAndWhenItGrowsLater) {
    placement::InstallWindowKeeper();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog dialog;
    dialog.resize(area.width() + 200, area.height() + 100);
    dialog.show();
    EXPECT_TRUE(area.contains(dialog.frameGeometry())) << dialog.width() << "x" << dialog.height();

    // A size given once it stands (a window manager's late answer) is
    // fitted once the resize is done.
    dialog.resize(area.width() / 2, area.height() + 50);
    QCoreApplication::processEvents();
    EXPECT_TRUE(area.contains(dialog.frameGeometry())) << dialog.width() << "x" << dialog.height();
    EXPECT_EQ(dialog.width(), area.width() / 2);
}

TEST_F(WindowKeeperTest, AWindowShownOffTheScreenOpensInsideItAndCentresOnItsOwner) {
    placement::InstallWindowKeeper();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(area.adjusted(area.width() / 4, area.height() / 4, -area.width() / 4, -area.height() / 4));
    owner.show();

    QDialog dialog(&owner);
    dialog.resize(200, 100);
    dialog.move(area.left() - 250, area.top() - 257);
    dialog.show();
    EXPECT_TRUE(area.contains(dialog.frameGeometry())) << dialog.x() << "," << dialog.y();

    dialog.hide();
    placement::CentreOnOwner(&dialog);
    EXPECT_EQ(dialog.frameGeometry().center(), owner.frameGeometry().center());

    // A frameless dialog the program never placed opens centred on its owner,
    // not where the toolkit guesses a frame would put it.
    QDialog unplaced(&owner, Qt::Dialog | Qt::FramelessWindowHint);
    unplaced.resize(300, 180);
    unplaced.show();
    EXPECT_EQ(unplaced.frameGeometry().center(), owner.frameGeometry().center());
}

}  // namespace
