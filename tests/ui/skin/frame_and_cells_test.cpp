// The frame with its hosted window and the picture cells: what they paint,
// and the click and double-click notices with the trace lines.
#include <gtest/gtest.h>

#include <QTest>

#include "foundation/helpers/log.h"
#include "platform/core/folder_listing.h"
#include "platform/core/folders.h"
#include "tests/support/test_files.h"
#include "tests/ui/toolkit_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/skin/wnd_frame.h"
#include "ui/skin/wnd_img.h"

namespace {

using uitest::MessageLog;
using uitest::PixelAt;
using uitest::Posted;

// Tears the log singleton down before reading, then joins the contents of the files found in the
// log folder. A folder that cannot be listed counts as an empty list, so the caller gets an empty
// string and its own search fails, not this helper.
std::string LogText() {
    CLog::DestroyInstance();
    std::string text;
    const std::string folder = core::StateDir() + "Log/";
    for (const core::FolderEntry& entry : core::ListFolder(folder, "*").value_or(std::vector<core::FolderEntry>{}))
        text += testsupport::ReadFile(folder + entry.name);
    return text;
}

class FrameAndCellsTest : public uitest::UiTest {};

TEST_F(FrameAndCellsTest, TheFrameInsetsItsHostedWindow) {
    CWndFrame frame;
    ASSERT_NE(frame.GetChildHwnd(), nullptr);
    EXPECT_EQ(GetDlgCtrlID(frame.GetChildHwnd()), CWndFrame::kHostedId);
    frame.resize(200, 100);
    frame.show();
    // The inset is uneven: one pixel at the left and top, three at the right and bottom, as 200 -
    // 1 - 196 = 3 and 100 - 1 - 96 = 3.
    EXPECT_EQ(frame.GetChildHwnd()->geometry(), QRect(1, 1, 196, 96));
    // With the hosted window hidden, the grab holds nothing but the frame's own painting.
    frame.GetChildHwnd()->hide();
    const QImage picture = uitest::Grab(frame);
    EXPECT_EQ(PixelAt(picture, 0, 0), RGB(242, 242, 242));
    EXPECT_EQ(PixelAt(picture, 199, 99), RGB(242, 242, 242));
}

TEST_F(FrameAndCellsTest, ACellShowsBlackThenTheWholePictureSqueezed) {
    CWndImg cell;
    cell.resize(100, 100);
    EXPECT_EQ(PixelAt(uitest::Grab(cell), 50, 50), RGB(0, 0, 0));
    EXPECT_FALSE(cell.HasImage());

    // The picture is 4:3 and the cell square, so a fit that kept the proportions would leave black
    // bands (100 x 75) and row 2 would be black. Squeezed to the full cell, each quadrant becomes
    // 50 x 50 pixels. The samples stay two pixels off the edges and on both sides of the middle,
    // at 48 and 51.
    QImage quadrants(320, 240, QImage::Format_RGB888);
    quadrants.fill(Qt::red);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            if (x >= 160 && y < 120) quadrants.setPixelColor(x, y, Qt::green);
            if (x < 160 && y >= 120) quadrants.setPixelColor(x, y, Qt::blue);
            if (x >= 160 && y >= 120) quadrants.setPixelColor(x, y, Qt::white);
        }
    const QString path = QString::fromStdString(testsupport::HomeRoot()) + "/quadrants.bmp";
    ASSERT_TRUE(quadrants.save(path));
    EXPECT_TRUE(cell.LoadImageFile(path));
    // A missing file changes nothing.
    EXPECT_FALSE(cell.LoadImageFile(path + ".missing"));
    // The failed load must leave the earlier path and picture in place; the pixel checks below
    // rely on that.
    EXPECT_EQ(cell.ImagePath(), path);
    const QImage picture = uitest::Grab(cell);
    EXPECT_EQ(PixelAt(picture, 2, 2), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(picture, 97, 2), RGB(0, 255, 0));
    EXPECT_EQ(PixelAt(picture, 2, 97), RGB(0, 0, 255));
    EXPECT_EQ(PixelAt(picture, 97, 97), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(picture, 48, 48), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(picture, 51, 51), RGB(255, 255, 255));

    // A caption is drawn white on top, centred.
    cell.SetCaption(QStringLiteral("IIIIIIII"));
    const QImage captioned = uitest::Grab(cell);
    int light = 0;
    // This area lies inside the red quadrant, whose green part is 0, so a pixel with green above
    // 150 can come only from the white caption. Counting light pixels keeps the check free of the
    // exact glyph shapes of the font.
    for (int x = 20; x < 50; ++x)
        for (int y = 35; y < 50; ++y) light += qGreen(captioned.pixel(x, y)) > 150;
    EXPECT_GT(light, 0);

    // A file that does not decode still counts as the image.
    const QString text = QString::fromStdString(testsupport::HomeRoot()) + "/not_a_bitmap.bmp";
    testsupport::WriteFile(text.toStdString(), "plain text");
    EXPECT_TRUE(cell.LoadImageFile(text));
    // HasImage follows the accepted load and not the decoding, so it stays true until ClearImage.
    EXPECT_TRUE(cell.HasImage());
    cell.ClearImage();
    EXPECT_FALSE(cell.HasImage());
}

TEST_F(FrameAndCellsTest, ClicksAndDoubleClicksPostTheIndex) {
    constexpr UINT kClick = WM_USER + 500;
    constexpr UINT kDouble = WM_USER + 501;
    // The log is built with the message numbers it is to collect, and its target stands in for the
    // parent window of the cell.
    MessageLog log{kClick, kDouble};
    CWndImg cell;
    cell.resize(50, 50);
    cell.m_nIndex = 7;
    cell.m_clickTarget = log.Target();
    cell.m_nClickMsg = kClick;
    cell.m_dblClickTarget = log.Target();
    cell.m_nDblClickMsg = kDouble;
    // The order Qt delivers a double click in: press, release, double click, release.
    QTest::mouseClick(&cell, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseDClick(&cell, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&cell, Qt::LeftButton, {}, QPoint(10, 10));
    // The double click posts its own message and no second click message. The index travels as the
    // first parameter and the second is 0.
    EXPECT_EQ(log.Take(), (std::vector<Posted>{{kClick, 7, 0}, {kDouble, 7, 0}}));
    const std::string withTargets = LogText();
    EXPECT_NE(withTargets.find(" CWndImg::OnLButtonDblClk, m_nIndex=7"), std::string::npos);
    EXPECT_NE(withTargets.find(" CWndImg::OnLButtonDblClk 1"), std::string::npos);

    // Without targets a click posts nothing, yet the handler still writes its trace line. The Take
    // above emptied the log, so anything found now would come from this cell.
    CWndImg alone;
    alone.resize(50, 50);
    QTest::mouseClick(&alone, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(log.Take().empty());
    EXPECT_NE(LogText().find(" CWndImg::OnLButtonDown"), std::string::npos);
}

}  // namespace
