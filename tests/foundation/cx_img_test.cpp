/*
 * Builds small pictures with Qt, saves them under the test home folder, loads them through CCxImg
 * and checks what it reports and what it draws. The fixture writes a two-pixel PNG, red then blue,
 * before each test, and most tests use it as their known good source. Drawing goes through a
 * gui::Dc over an in-memory canvas, held in an inner block so that it is gone before the pixels
 * are read. In the Ink maps '#' marks a pixel of the asked colour, one line of text per row.
 */
#include "foundation/cx_img.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QString>

#include <string>

#include "platform/gui/dc.h"
#include "platform/gui/kit_image.h"
#include "tests/platform/gui/image_pixels.h"
#include "tests/support/test_home.h"

namespace {

using testpixels::Canvas;
using testpixels::HasColour;
using testpixels::Ink;
using testpixels::kBlue;
using testpixels::kRed;
using testpixels::kWhite;

QString FixturePath(const std::string& name) {
    return QString::fromStdString(testsupport::HomeRoot() + "/" + name);
}

// Saves the picture under `name` in the given format, whatever the name says.
QString SaveFixture(const QImage& image, const std::string& name, const char* format) {
    const QString path = FixturePath(name);
    // A fatal ASSERT needs a void function, so a failed save is recorded here and the path is
    // still returned.
    EXPECT_TRUE(image.save(path, format)) << name;
    return path;
}

QImage RedBlue() {
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 0, 255));
    return image;
}

class CCxImgTest : public ::testing::Test {
protected:
    void SetUp() override {
        redBluePng_ = SaveFixture(RedBlue(), "red_blue.png", "PNG");
    }
    QString redBluePng_;
};

TEST_F(CCxImgTest, BadSourcesGiveZeroAndDropTheHeldImage) {
    const QString garbage = FixturePath("garbage.jpg");
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(500, '\x7F'));
    }
    CCxImg image;
    for (const QString& path : {FixturePath("missing.png"), QString(), garbage}) {
        SCOPED_TRACE(path.toStdString());
        // Loading a good picture before every bad source makes the zeros below mean that the
        // failed load cleared it, not that the wrapper was empty all along.
        ASSERT_EQ(image.LoadFile(redBluePng_), 1);
        EXPECT_EQ(image.LoadFile(path), 0);
        EXPECT_FALSE(image.IsValid());
        EXPECT_EQ(image.GetWidth(), 0);
        EXPECT_EQ(image.GetHeight(), 0);
        EXPECT_EQ(image.GetType(), 0);
    }
    ASSERT_EQ(image.LoadFile(redBluePng_), 1);
    // The start of a PNG signature and nothing more: pointer and length are usable, but there is
    // no picture to decode.
    const uint8_t bytes[] = {0x89, 'P', 'N', 'G'};
    EXPECT_EQ(image.LoadMemory(bytes, 0), 0);
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.LoadMemory(nullptr, 4), 0);
    EXPECT_EQ(image.LoadMemory(bytes, sizeof bytes), 0);
}

TEST_F(CCxImgTest, APngNamedJpgLoadsAsPng) {
    const QString path = SaveFixture(RedBlue(), "really_a_png.jpg", "PNG");
    CCxImg image;
    ASSERT_EQ(image.LoadFile(path), 1);
    EXPECT_TRUE(image.IsValid());
    // The type follows the file's content, not its .jpg ending.
    EXPECT_EQ(image.GetType(), int32_t(gui::KitImageFormat::Png));
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetHeight(), 1);
}

TEST_F(CCxImgTest, EmptyWrapperDrawsNothing) {
    QImage canvas = Canvas(4, 4);
    CCxImg image;
    {
        gui::Dc dc(&canvas);
        EXPECT_EQ(image.DrawInRect(dc, RECT{0, 0, 4, 4}), 0);
        EXPECT_EQ(image.Draw(dc, 0, 0, 4, 4), 0);
    }
    EXPECT_EQ(Ink(canvas, kWhite), "####\n####\n####\n####\n");
}

TEST_F(CCxImgTest, StretchingRepeatsNearestPixels) {
    CCxImg image;
    ASSERT_EQ(image.LoadFile(redBluePng_), 1);
    // Two pixels stretched over four columns give two columns each with a hard edge. DrawInRect
    // takes edges, while Draw takes a corner and a size, so x = 1 with width 4 fills columns 1 to
    // 4.
    QImage inRect = Canvas(4, 1);
    QImage atPoint = Canvas(6, 1);
    {
        gui::Dc dc(&inRect);
        EXPECT_EQ(image.DrawInRect(dc, RECT{0, 0, 4, 1}), 1);
    }
    {
        gui::Dc dc(&atPoint);
        EXPECT_EQ(image.Draw(dc, 1, 0, 4, 1), 1);
    }
    EXPECT_EQ(Ink(inRect, kRed), "##..\n");
    EXPECT_EQ(Ink(inRect, kBlue), "..##\n");
    EXPECT_EQ(Ink(atPoint, kRed), ".##...\n");
    EXPECT_EQ(Ink(atPoint, kBlue), "...##.\n");
}

TEST_F(CCxImgTest, HalfTransparentPixelsBlendOverWhatIsThere) {
    QImage halfWhite(1, 1, QImage::Format_ARGB32);
    halfWhite.fill(qRgba(255, 255, 255, 128));
    CCxImg image;
    ASSERT_EQ(image.LoadFile(SaveFixture(halfWhite, "half_white.png", "PNG")), 1);
    QImage canvas = Canvas(2, 1, QColor(255, 0, 0));
    {
        gui::Dc dc(&canvas);
        image.DrawInRect(dc, RECT{0, 0, 1, 1});
    }
    // White at alpha 128 over red: green and blue become 255 * 128 / 255 = 128, give or take
    // rounding, and red stays 255.
    const QRgb blended = canvas.pixel(0, 0);
    EXPECT_EQ(qRed(blended), 255);
    EXPECT_NEAR(qGreen(blended), 128, 1);
    EXPECT_NEAR(qBlue(blended), 128, 1);
    EXPECT_TRUE(HasColour(canvas, 1, 0, kRed));
}

TEST_F(CCxImgTest, TheClipRectangleHolds) {
    CCxImg image;
    ASSERT_EQ(image.LoadFile(redBluePng_), 1);
    QImage canvas = Canvas(8, 2);
    {
        gui::Dc dc(&canvas);
        // Right and bottom are excluded, so drawing may touch columns 1 to 5 of row 0. The '#'
        // marks below are pixels still white.
        const RECT clip{1, 0, 6, 1};
        image.DrawInRect(dc, RECT{0, 0, 8, 2}, &clip);
    }
    EXPECT_EQ(Ink(canvas, kWhite),
              "#.....##\n"
              "########\n");
}

TEST_F(CCxImgTest, ASecondLoadReplacesTheFirst) {
    QImage green(3, 5, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString greenJpeg = SaveFixture(green, "green.jpg", "JPEG");
    CCxImg image;
    ASSERT_EQ(image.LoadFile(redBluePng_), 1);
    ASSERT_EQ(image.LoadFile(greenJpeg), 1);
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 5);
    EXPECT_EQ(image.GetType(), int32_t(gui::KitImageFormat::Jpeg));
    QImage canvas = Canvas(2, 1);
    {
        gui::Dc dc(&canvas);
        image.DrawInRect(dc, RECT{0, 0, 2, 1});
    }
    EXPECT_FALSE(HasColour(canvas, 0, 0, kRed));
    // JPEG is lossy, so the green is checked by a threshold instead of an exact value.
    EXPECT_GT(qGreen(canvas.pixel(0, 0)), 200);
    image.Release();
    EXPECT_FALSE(image.IsValid());
}

}  // namespace
