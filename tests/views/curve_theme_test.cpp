// The generated theme images of the curve windows, and a window that shows
// them.
#include <gtest/gtest.h>

#include "tests/views/curve_window_test.h"

#include <QImage>
#include <QImageReader>

#include "app/setting.h"
#include "views/curves/speed_curve.h"

namespace {

// Checks the curve windows' theme images as files, by format, size and transparency, and then as
// seen in a speed window. The first test reads the theme folder from the settings the fixture has
// prepared; the second grabs a real window and samples single pixels of its slider and cursor.
class CurveThemeTest : public CurveWindowTest {};

TEST_F(CurveThemeTest, EveryCurveImageExistsInItsFormatAndSize) {
    struct Row {
        const char* path;
        QByteArray format;
        QSize size;
    };
    const Row rows[] = {
        {"slider/slider_bk_left.jpg", "jpeg", {4, 10}},      {"slider/slider_bk_mid.jpg", "jpeg", {8, 10}},
        {"slider/slider_bk_right.jpg", "jpeg", {4, 10}},     {"slider/slider_thumb_left.png", "png", {4, 10}},
        {"slider/slider_thumb_mid.png", "png", {8, 10}},     {"slider/slider_thumb_right.png", "png", {4, 10}},
        {"curve/time_scale_thumb.png", "png", {14, 40}},     {"curve/round_point.png", "png", {22, 22}},
        {"curve_btn.jpg", "jpeg", {60, 22}},                 {"curve_btn_sel.jpg", "jpeg", {60, 22}},
    };
    const QString theme = CSetting::GetInstance()->GetThemeFolder();
    for (const Row& row : rows) {
        QImageReader reader(theme + QString::fromLatin1(row.path));
        // Makes the reader judge by the bytes, so a PNG saved under a .jpg name fails the format
        // check. It has to be set before the format is asked for.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), row.format) << row.path;
        const QImage image = reader.read();
        // An unreadable file gives a null image of size 0 by 0, which fails here.
        EXPECT_EQ(image.size(), row.size) << row.path;
        if (row.format == "png") {
            EXPECT_TRUE(image.hasAlphaChannel()) << row.path;
        }
    }
}

TEST_F(CurveThemeTest, WindowShowsSliderPiecesAndCursorThumb) {
    CWndSpeedCurve speed;
    speed.resize(600, 200);
    speed.show();
    // The first paint comes before the cursor is set, because the ruler must be drawn before
    // seconds map to x.
    speed.grab();
    speed.SetCursorTime(43200);
    const QImage image = speed.grab().toImage();
    // The track's rim runs along the band; the thumb (the whole day) covers it.
    EXPECT_EQ(image.pixel(300, 188), qRgb(0x70, 0x70, 0x70));
    EXPECT_NE(image.pixel(300, 192), qRgb(255, 255, 255));
    // The cursor's needle below the ruler at x 329.
    bool needle = false;
    // Looks at four columns around the cursor, 327 to 330 for x 329, and one dark enough is
    // sufficient.
    for (int x = speed.CursorX() - 2; x <= speed.CursorX() + 1; ++x) needle |= qGray(image.pixel(x, 120)) < 200;
    EXPECT_TRUE(needle);
}

}  // namespace
