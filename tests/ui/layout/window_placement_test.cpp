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

class WindowKeeperTest : public uitest::UiTest {};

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
}

}  // namespace
