// The preview pop-up: its size from the picture's shape, the picture it is
// given stretched inside a black frame with a white caption, at the place it
// is given, and the ways it hides.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "tests/workspace/workspace_test_support.h"
#include "workspace/wall/video_hover_wnd.h"

namespace {

using workspacetest::PixelAt;

// A 352 x 288 bitmap, red on the left half and blue on the right.
QString WriteHalvesBitmap(const QTemporaryDir& folder) {
    QImage picture(352, 288, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 176, 288, Qt::red);
    painter.fillRect(176, 0, 176, 288, Qt::blue);
    painter.end();
    const QString path = folder.filePath(QStringLiteral("preview.bmp"));
    EXPECT_TRUE(picture.save(path, "BMP"));
    return path;
}

TEST(VideoHoverWnd, SizeFollowsThePictureShapeAndAZeroSideChangesNothing) {
    CVideoHoverWnd hover;
    EXPECT_EQ(hover.objectName(), QStringLiteral("Lumbra_VideoHover"));
    EXPECT_TRUE(hover.windowFlags() & Qt::Tool);
    const struct {
        int width, height;
        QSize size;
        int captionTop;
    } kCases[] = {
        {352, 288, QSize(180, 150), 80},   // 160 * 288 / 352 = 130
        {704, 576, QSize(180, 150), 80},
        {1920, 1080, QSize(180, 110), 40}, // 16:9
        {176, 144, QSize(180, 150), 80},
        {0, 288, QSize(180, 150), 80},     // kept from the last one
        {352, 0, QSize(180, 150), 80},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.width * 10000 + c.height);
        EXPECT_EQ(hover.Create(c.width, c.height), c.width > 0 && c.height > 0);
        EXPECT_EQ(hover.size(), c.size);
        EXPECT_EQ(hover.CaptionTop(), c.captionTop);
    }
}

TEST(VideoHoverWnd, ShowsThePictureGivenAtThePlaceGiven) {
    QTemporaryDir folder;
    CVideoHoverWnd hover;
    ASSERT_TRUE(hover.Create(352, 288));
    hover.SetPicture(WriteHalvesBitmap(folder), QStringLiteral("2016-03-07 12:00:30"));
    EXPECT_EQ(hover.CaptionTop(), 100);  // after a picture, 30 above its bottom
    hover.ShowAt(QPoint(300, 200));
    EXPECT_TRUE(hover.isVisible());
    EXPECT_EQ(hover.geometry(), QRect(300, 200, 180, 150));

    const QImage shot = hover.grab().toImage();
    EXPECT_EQ(PixelAt(shot, 4, 4), RGB(0, 0, 0));        // the black frame
    EXPECT_EQ(PixelAt(shot, 175, 145), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(shot, 30, 40), RGB(255, 0, 0));     // the picture's halves, stretched into 160 x 130
    EXPECT_EQ(PixelAt(shot, 150, 40), RGB(0, 0, 255));
    int white = 0;  // the caption, in its band
    for (int y = 100; y < 120; ++y) {
        for (int x = 0; x < 180; ++x) white += PixelAt(shot, x, y) == RGB(255, 255, 255) ? 1 : 0;
    }
    EXPECT_GT(white, 20);

    // A file that is no picture leaves the room black.
    hover.SetPicture(folder.filePath(QStringLiteral("missing.bmp")), QString());
    EXPECT_EQ(PixelAt(hover.grab().toImage(), 30, 40), RGB(0, 0, 0));
}

TEST(VideoHoverWnd, HidesOnTheTimerEscAClickAndLosingActivation) {
    CVideoHoverWnd hover;
    ASSERT_TRUE(hover.Create(352, 288));
    const std::function<void()> kHides[] = {
        [&] { hover.OnHideTimer(); },
        [&] { QTest::keyClick(&hover, Qt::Key_Escape); },
        [&] { QTest::mouseClick(&hover, Qt::LeftButton, {}, QPoint(90, 75)); },
        [&] {
            QEvent deactivate(QEvent::WindowDeactivate);
            QApplication::sendEvent(&hover, &deactivate);
        },
    };
    for (const auto& hide : kHides) {
        hover.ShowAt(QPoint(10, 10));
        ASSERT_TRUE(hover.isVisible());
        hide();
        EXPECT_FALSE(hover.isVisible());
    }
    hover.ShowAt(QPoint(10, 10));
    QTest::keyClick(&hover, Qt::Key_A);  // other keys leave it up
    EXPECT_TRUE(hover.isVisible());
}

}  // namespace
