// The busy window offscreen: its grey rounded box with the animation and the
// "Please wait..." text, which no key and no close request takes away.
#include <gtest/gtest.h>

#include <QLabel>
#include <QtTest/QTest>

#include "platform/core/folders.h"
#include "tests/support/test_home.h"
#include "tests/workspace/workspace_test_support.h"
#include "ui/skin/picture_ex.h"
#include "workspace/open/dlg_loading.h"

namespace {

using workspacetest::PixelAt;

class DlgLoadingTest : public workspacetest::WorkspaceTest {};

TEST_F(DlgLoadingTest, AGreyBoxFramedWithRoundedCornersAndTheWaitText) {
    QWidget owner;
    owner.setGeometry(100, 100, 640, 480);
    CDlgLoading box(&owner);
    EXPECT_FALSE(box.IsVisible());
    box.Show();
    const QImage image = box.grab().toImage();
    image.save(QString::fromStdString(testsupport::HomeRoot() + "/busy_window.png"));
    EXPECT_EQ(box.Text()->text(), "Please wait...");
    // The frame is sampled at the middle of two edges, where the rounded corners cannot reach;
    // three pixels further in, the plain background must already show.
    EXPECT_EQ(PixelAt(image, 0, image.height() / 2), CDlgLoading::kFrameColour);
    EXPECT_EQ(PixelAt(image, image.width() / 2, 0), CDlgLoading::kFrameColour);
    EXPECT_EQ(PixelAt(image, 3, image.height() / 2), CDlgLoading::kBackgroundColour);
    // The label's own corner: nothing but the box's grey behind the text.
    EXPECT_EQ(PixelAt(image, box.Text()->x() + 1, box.Text()->y() + 1), CDlgLoading::kBackgroundColour);
    // The corner pixel lies outside the widget's mask, which is what makes the box look rounded,
    // while the centre stays inside.
    EXPECT_FALSE(box.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(box.mask().contains(QPoint(box.width() / 2, box.height() / 2)));
    EXPECT_GT(box.Picture()->GetFrameCount(), 1);
    EXPECT_EQ(box.Picture()->GetBkColor(), CDlgLoading::kBackgroundColour);
}

// The main window makes the box while it is still small and takes the
// screen's size later.
TEST_F(DlgLoadingTest, CentredOnItsOwnerWhenShownAndWhenTheOwnerMovesOrGrows) {
    QWidget owner;
    // The box is built over a small owner that grows before Show, so a position worked out in the
    // constructor alone would miss the centre.
    owner.setGeometry(0, 0, 200, 100);
    owner.show();
    CDlgLoading box(&owner);
    // Within the pixel that halving an odd size loses.
    const auto offCentre = [&] {
        // The Manhattan length adds the offsets of both axes, so one lost pixel on each gives the
        // 2 allowed below.
        return (box.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength();
    };
    owner.setGeometry(100, 100, 800, 600);
    box.Show();
    EXPECT_LE(offCentre(), 2);
    owner.setGeometry(0, 0, 1000, 700);
    // Lets pending move and resize events reach the box before its place is measured again.
    QCoreApplication::processEvents();
    EXPECT_LE(offCentre(), 2);
}

TEST_F(DlgLoadingTest, EnterEscAndCloseLeaveItVisible) {
    CDlgLoading box;
    box.Show();
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClick(&box, Qt::Key_Escape);
    // QWidget::close returns false when the widget refuses the close event.
    EXPECT_FALSE(box.close());
    QCoreApplication::processEvents();
    EXPECT_TRUE(box.IsVisible());
}

TEST_F(DlgLoadingTest, ShowStartsTheAnimationOnceAndHideStopsIt) {
    CDlgLoading box;
    box.Show();
    EXPECT_TRUE(box.Picture()->IsPlaying());
    // Steps on by hand, so that a second Show which restarted the animation would give away its
    // reset by a different frame number.
    box.Picture()->ShowNextFrame();
    const int frame = box.Picture()->CurrentFrame();
    box.Show();
    EXPECT_TRUE(box.Picture()->IsPlaying());
    EXPECT_EQ(box.Picture()->CurrentFrame(), frame);
    box.Hide();
    EXPECT_FALSE(box.Picture()->IsPlaying());
    EXPECT_FALSE(box.IsVisible());
}

TEST_F(DlgLoadingTest, WithoutThePictureTheBoxStillShowsItsText) {
    // The new folder is empty, so looking for the theme beside the program finds no picture there.
    const std::string program = testsupport::HomeRoot() + "/program without theme/";
    ASSERT_TRUE(core::MakeFolders(program, 0700));
    const std::string original = core::ProgramFolder();
    core::SetProgramFolderForTesting(program);
    // The settings singleton still belongs to the real program folder; it is dropped and loaded
    // again with a program path inside the empty one.
    CSetting::Release();
    CSetting::GetInstance()->Load(QStringList{QString::fromStdString(program) + "workspace_tests"});
    {
        // The inner block destroys the box before the program folder is switched back.
        CDlgLoading box;
        box.Show();
        EXPECT_EQ(box.Picture()->GetFrameCount(), 0);
        EXPECT_FALSE(box.Picture()->IsPlaying());
        EXPECT_EQ(box.Text()->text(), "Please wait...");
        EXPECT_TRUE(box.IsVisible());
    }
    core::SetProgramFolderForTesting(original);
    // Drops the settings loaded for the bare folder, so that later tests do not inherit them.
    CSetting::Release();
}

}  // namespace
