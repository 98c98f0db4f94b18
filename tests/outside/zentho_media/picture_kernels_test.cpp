// The kernels of the picture adjustments: colour tables against a direct
// evaluation of the colour formula, the in-place mirror against Qt's, and
// the clamping of zoom rectangles.
#include <gtest/gtest.h>

#include <QImage>
#include <QRandomGenerator>

#include <cmath>
#include <complex>
#include <numbers>
#include <optional>

#include "outside/zentho/media/colour_tables.h"
#include "outside/zentho/media/crop_stage.h"
#include "outside/zentho/media/mirror_stage.h"
#include "outside/zentho/media/osd_stage.h"

namespace {

using zentho::ColourTables;
using zentho::ColourValues;

// Rounds to the nearest whole number, halves away from zero, before clamping: 127.5 becomes 128,
// -3 becomes 0 and 300 becomes 255.
int Sample(double value) { return static_cast<int>(std::clamp(std::round(value), 0.0, 255.0)); }

// (U, V) - 128 as a complex number turned by the hue and stretched by the
// saturation; Y stretched around 128 and lifted.
struct Expected {
    int y, u, v;
};
Expected Evaluate(const ColourValues& c, int y, int u, int v) {
    const std::complex<double> chroma(u - 128.0, v - 128.0);
    // The stretch is 1 at saturation 0 and 2 at 255. A hue of 90 turns U 138, V 128, a distance of
    // (10, 0), into (0, 10), which is U 128, V 138.
    const std::complex<double> turned =
        chroma * std::polar(1.0 + c.saturation / 255.0, c.hue * std::numbers::pi / 180.0);
    // Contrast -100 collapses every Y to 128 and 100 doubles its distance from there; brightness
    // counts half. Y 100 with contrast 25 and brightness -60 gives 128 - 35 - 30 = 63.
    return {Sample(128.0 + (y - 128.0) * (100.0 + c.contrast) / 100.0 + c.brightness * 0.5),
            Sample(128.0 + turned.real()), Sample(128.0 + turned.imag())};
}

TEST(ColourTables, MatchTheFormulaOverAGridOfSamples) {
    // The values are hue, saturation, brightness and contrast. The sets change one at a time, so a
    // failure points to its term, and the last one mixes all four.
    const ColourValues sets[] = {
        {0, 0, 0, 0},  {90, 0, 0, 0},    {180, 0, 0, 0},   {360, 0, 0, 0},    {0, 255, 0, 0},
        {0, 0, 255, 0}, {0, 0, -255, 0}, {0, 0, 0, 100},   {0, 0, 0, -100},   {37, 120, -60, 25},
    };
    for (const ColourValues& values : sets) {
        SCOPED_TRACE(testing::Message() << values.hue << "/" << values.saturation << "/" << values.brightness
                                        << "/" << values.contrast);
        const ColourTables tables(values);
        for (int y = 0; y < 256; y += 5) {
            // Y does not depend on the colour samples, so neutral 128 stands in for U and V here,
            // and for Y in the loop below.
            const Expected expected = Evaluate(values, y, 128, 128);
            ASSERT_EQ(tables.Luma(static_cast<uint8_t>(y)), expected.y) << "Y " << y;
        }
        // The steps of 3 and 7 check 86 * 37 = 3182 of the 65536 pairs for each set.
        for (int u = 0; u < 256; u += 3) {
            for (int v = 0; v < 256; v += 7) {
                const Expected expected = Evaluate(values, 128, u, v);
                const auto& pair = tables.Chroma(static_cast<uint8_t>(u), static_cast<uint8_t>(v));
                // Turning by a multiple of 90 degrees is exact in the formula
                // but not in floating point: a half may land either side.
                ASSERT_NEAR(pair[0], expected.u, values.hue % 90 == 0 ? 1 : 0) << "U " << u << " V " << v;
                ASSERT_NEAR(pair[1], expected.v, values.hue % 90 == 0 ? 1 : 0) << "U " << u << " V " << v;
            }
        }
    }
    // The two questions are separate: hue and saturation touch only the colour samples, brightness
    // and contrast only Y.
    EXPECT_TRUE(ColourTables({360, 0, 0, 0}).ChromaUnchanged());
    EXPECT_FALSE(ColourTables({0, 1, 0, 0}).ChromaUnchanged());
    EXPECT_TRUE(ColourTables({90, 9, 0, 0}).LumaUnchanged());
    EXPECT_FALSE(ColourTables({0, 0, 0, -1}).LumaUnchanged());
    // The plain set and a full turn change nothing at all.
    for (const ColourValues& values : {ColourValues{0, 0, 0, 0}, ColourValues{360, 0, 0, 0}}) {
        const ColourTables tables(values);
        // All 65536 pairs are compared exactly here, since the grid above allows a difference of 1
        // for a hue of 360.
        for (int u = 0; u < 256; ++u)
            for (int v = 0; v < 256; ++v)
                ASSERT_EQ(tables.Chroma(static_cast<uint8_t>(u), static_cast<uint8_t>(v)),
                          (std::array<uint8_t, 2>{static_cast<uint8_t>(u), static_cast<uint8_t>(v)}));
    }
}

TEST(ColourTables, ValuesAreClampedToTheDialogsRanges) {
    // Hue stops at the end of its range and does not wrap: 400 becomes 360, not 40.
    const ColourValues values = ColourValues::Clamped(400, -5, 300, -101);
    EXPECT_EQ(values.hue, 360);
    EXPECT_EQ(values.saturation, 0);
    EXPECT_EQ(values.brightness, 255);
    EXPECT_EQ(values.contrast, -100);
    EXPECT_TRUE(ColourValues::Clamped(0, 0, 0, 0).Plain());
    EXPECT_FALSE(ColourValues::Clamped(0, 0, 0, 1).Plain());
}

TEST(MirrorRowsInPlace, EqualsQtsMirrorFor32And16BitImages) {
    // The fixed seed gives the same pixels in each run, so a failure can be repeated.
    QRandomGenerator random(19);
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB16}) {
        // Width 1 has nothing to swap, and odd widths keep their middle pixel. QImage aligns rows
        // to 4 bytes, so 17 pixels of 16 bits fill 34 bytes of a 36-byte row, and the padding must
        // not be mirrored into the picture.
        for (int width : {1, 3, 8, 16, 17, 353}) {
            QImage image(width, 5, format);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < width; ++x) image.setPixel(x, y, random.generate() | 0xff000000u);
            // Taken before the call below, which overwrites the pixels of image itself.
            const QImage expected = image.mirrored(true, false);
            zentho::MirrorRowsInPlace(image);
            EXPECT_TRUE(image == expected) << "format " << format << " width " << width;
        }
    }
}

TEST(OverlayTextHeight, IsAnEighteenthOfTheImageAndAtLeastNinePixels) {
    // 540 / 18 is 30 and 162 / 18 is exactly 9; 120 would give 6 and is raised to 9.
    const int cases[][2] = {{540, 30}, {270, 15}, {288, 16}, {162, 9}, {120, 9}, {1, 9}};
    for (const auto& c : cases) EXPECT_EQ(zentho::OverlayTextHeight(c[0]), c[1]) << c[0];
}

TEST(ClampCrop, ClampsToThePictureAndWidensToEvenEdges) {
    struct Case {
        const char* what;
        // Right and bottom lie just outside the rectangle, so {5, 5, 6, 6} is one pixel. Left and
        // top go down to an even number and right and bottom go up, which makes it {4, 4, 6, 6}.
        RECT rect;
        // No value where nothing of the picture is covered, or where the rectangle is empty or
        // inverted.
        std::optional<RECT> expected;
    };
    const Case cases[] = {
        {"inside, even", {10, 20, 100, 80}, RECT{10, 20, 100, 80}},
        {"odd edges widen", {11, 21, 99, 79}, RECT{10, 20, 100, 80}},
        {"one odd pixel", {5, 5, 6, 6}, RECT{4, 4, 6, 6}},
        {"across the left and top", {-30, -1, 50, 40}, RECT{0, 0, 50, 40}},
        {"across the right and bottom", {300, 250, 400, 300}, RECT{300, 250, 352, 288}},
        {"whole and more", {-5, -5, 1000, 1000}, RECT{0, 0, 352, 288}},
        {"outside to the right", {360, 10, 400, 50}, std::nullopt},
        {"outside above", {10, -50, 50, -10}, std::nullopt},
        {"empty", {40, 40, 40, 90}, std::nullopt},
        {"inverted", {90, 40, 40, 90}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<RECT> clamped = zentho::ClampCrop(c.rect, 352, 288);
        // Must stop the test on a mismatch, because the lines below read both values.
        ASSERT_EQ(clamped.has_value(), c.expected.has_value());
        if (!clamped) continue;
        EXPECT_EQ(clamped->left, c.expected->left);
        EXPECT_EQ(clamped->top, c.expected->top);
        EXPECT_EQ(clamped->right, c.expected->right);
        EXPECT_EQ(clamped->bottom, c.expected->bottom);
    }
}

}  // namespace
