/*
 * Checks how KitImage recognises, validates and draws pictures. Small generated images are encoded
 * in memory with Qt, sometimes cut or patched byte by byte, and handed over through Load or as a
 * fixture file. Several tests reuse one KitImage on purpose, because a failed load must also clear
 * the picture held before and a new picture must replace it when drawn. The drawing tests paint on
 * a canvas through a gui::Dc and read its pixels once the Dc is gone.
 */
#include "platform/gui/kit_image.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdint>
#include <string>

#include "platform/gui/dc.h"
#include "tests/platform/gui/image_pixels.h"
#include "tests/support/test_home.h"

namespace {

using gui::KitImage;
using gui::KitImageFormat;

// A picture with detail everywhere, so that every encoder writes real data.
QImage Pattern(int width, int height, bool alpha) {
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The channels grow at different rates and wrap at 256: pixel (3, 2) is red 21, green
            // 22, blue 6, while at x = 37 red has wrapped from 259 to 3.
            image.setPixel(x, y, qRgba(x * 7 % 256, y * 11 % 256, (x * y) % 256, alpha ? 128 : 255));
        }
    }
    return image;
}

QByteArray Encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An EXPECT is used because the fatal ASSERT form cannot be used in a function that returns a
    // value; a failed encode is reported and the test goes on.
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

QString WriteFixture(const std::string& name, const QByteArray& bytes) {
    const QString path = QString::fromStdString(testsupport::HomeRoot() + "/" + name);
    // The file closes when this object goes out of scope, so the bytes are on disk by the time the
    // caller loads the path.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// With the default format the loader works out the encoding from the bytes; any other value names
// the one to use.
bool Load(KitImage& image, const QByteArray& bytes, KitImageFormat format = KitImageFormat::None) {
    return image.LoadMemory(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size(), format);
}

TEST(KitImageTest, FilesLoadByContentWhateverTheirExtension) {
    struct Case {
        const char* name;
        const char* encoding;
        KitImageFormat expected;
    };
    const Case cases[] = {
        {"png_named.jpg", "PNG", KitImageFormat::Png},
        {"jpeg_named.bmp", "JPEG", KitImageFormat::Jpeg},
        {"bmp_named.png", "BMP", KitImageFormat::Bmp},
        {"no_extension", "PNG", KitImageFormat::Png},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Width and height differ, so swapping them would be noticed.
        const QString path = WriteFixture(c.name, Encode(Pattern(7, 5, false), c.encoding));
        KitImage image;
        ASSERT_TRUE(image.LoadFile(path));
        EXPECT_TRUE(image.IsValid());
        EXPECT_EQ(image.Format(), c.expected);
        EXPECT_EQ(image.Width(), 7);
        EXPECT_EQ(image.Height(), 5);
    }
}

TEST(KitImageTest, AFailedLoadLeavesNoImage) {
    KitImage image;
    const QByteArray png = Encode(Pattern(4, 4, true), "PNG");
    const QString folder = QString::fromStdString(testsupport::HomeRoot());
    const QString garbage = WriteFixture("garbage.png", QByteArray(300, '\x5A'));
    const QString empty = WriteFixture("empty.png", QByteArray());
    // In turn: no path, a missing file, a folder, bytes that are no picture, and a file of zero
    // bytes. A good picture is loaded before each one, so the checks see it being cleared and not
    // just an object that was empty all along.
    for (const QString& path : {QString(), folder + "/missing.png", folder, garbage, empty}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(Load(image, png));
        EXPECT_FALSE(image.LoadFile(path));
        EXPECT_FALSE(image.IsValid());
        EXPECT_EQ(image.Width(), 0);
        EXPECT_EQ(image.Format(), KitImageFormat::None);
    }
    ASSERT_TRUE(Load(image, png));
    // A null pointer with a length and a real pointer with length zero are separate cases, and
    // each must drop the picture loaded just before.
    EXPECT_FALSE(image.LoadMemory(nullptr, 10));
    EXPECT_FALSE(image.IsValid());
    ASSERT_TRUE(Load(image, png));
    EXPECT_FALSE(image.LoadMemory(reinterpret_cast<const uint8_t*>(png.constData()), 0));
    EXPECT_FALSE(image.IsValid());
}

TEST(KitImageTest, CutOffDataGivesNoImage) {
    for (const char* encoding : {"JPEG", "PNG", "BMP"}) {
        const QByteArray whole = Encode(Pattern(40, 30, false), encoding);
        KitImage image;
        ASSERT_TRUE(Load(image, whole)) << encoding;
        for (const double kept : {0.97, 0.9, 0.6, 0.3, 0.1, 0.02}) {
            const QByteArray part = whole.left(qsizetype(whole.size() * kept));
            EXPECT_FALSE(Load(image, part)) << encoding << " " << kept;
            EXPECT_FALSE(image.IsValid());
        }
        // One byte short is cut off too, except for a PNG's final checksum,
        // which comes after all the pixels.
        if (std::string(encoding) != "PNG") {
            EXPECT_FALSE(Load(image, whole.left(whole.size() - 1))) << encoding;
        }
    }
}

// An embedded thumbnail carries its own end-of-image marker; only the main
// picture's end counts.
TEST(KitImageTest, JpegEndIsFoundPastAnEmbeddedThumbnail) {
    const QByteArray thumbnail = Encode(Pattern(8, 8, false), "JPEG");
    const QByteArray main = Encode(Pattern(40, 30, false), "JPEG");
    QByteArray segment = QByteArray("Exif", 4) + QByteArray(2, '\0') + thumbnail;
    // A JPEG segment's length field counts its own two bytes but not the marker in front of it. It
    // is written high byte first and holds at most 65535, so the thumbnail has to stay small.
    const int length = segment.size() + 2;
    // The first two bytes are the start-of-image marker, which must stay in front; the new segment
    // goes right after it and the rest of the main picture follows.
    QByteArray withThumbnail = main.left(2);
    withThumbnail += char(0xFF);
    withThumbnail += char(0xE1);
    withThumbnail += char(length >> 8);
    withThumbnail += char(length & 0xFF);
    withThumbnail += segment;
    withThumbnail += main.mid(2);

    KitImage image;
    EXPECT_TRUE(Load(image, withThumbnail));
    EXPECT_EQ(image.Width(), 40);
    // The cut removes half of the main picture, including its end marker, while the thumbnail
    // stays whole. A search that stopped at the first end marker would wrongly accept this data.
    EXPECT_FALSE(Load(image, withThumbnail.left(withThumbnail.size() - main.size() / 2)));
    // Bytes after the end marker do not matter.
    EXPECT_TRUE(Load(image, main + QByteArray(64, '\x33')));
}

TEST(KitImageTest, AGivenFormatIsTheOnlyReaderTried) {
    const QByteArray png = Encode(Pattern(3, 3, false), "PNG");
    KitImage image;
    EXPECT_FALSE(Load(image, png, KitImageFormat::Jpeg));
    EXPECT_TRUE(Load(image, png, KitImageFormat::Png));
    EXPECT_EQ(image.Format(), KitImageFormat::Png);
}

// The CRC-32 that PNG chunks use, computed bit by bit with the low bit first. The term 0u - (crc &
// 1u) is all ones or zero, so the polynomial is applied only when the bit shifted out is set.
uint32_t Crc32(const QByteArray& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= uint8_t(byte);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes the highest byte first, as PNG stores its numbers: 30000 is 0x7530 and becomes 00 00 75
// 30.
void PutBe32(QByteArray& bytes, qsizetype offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = char(value >> (24 - 8 * i));
}

TEST(KitImageTest, PicturesBeyondTheReaderAllocationLimitAreRefused) {
    // A small PNG whose header claims 30000 x 30000 pixels (3.6 GB decoded).
    QByteArray png = Encode(Pattern(4, 4, false), "PNG");
    constexpr qsizetype kIhdrType = 12;  // signature 8, chunk length 4
    PutBe32(png, kIhdrType + 4, 30000);
    PutBe32(png, kIhdrType + 8, 30000);
    // The checksum covers the chunk type and its 13 data bytes, offsets 12 to 28, and is stored at
    // 29. Without a new one the picture would be refused as damaged, and its size would not be
    // what is tested.
    PutBe32(png, kIhdrType + 4 + 13, Crc32(png.mid(kIhdrType, 4 + 13)));
    KitImage image;
    EXPECT_FALSE(Load(image, png));
    EXPECT_FALSE(image.IsValid());
}

TEST(KitImageTest, DrawNeedsAnImage) {
    QImage canvas = testpixels::Canvas(4, 4);
    KitImage image;
    {
        gui::Dc dc(&canvas);
        EXPECT_FALSE(image.Draw(dc, RECT{0, 0, 4, 4}, false));
        ASSERT_TRUE(Load(image, Encode(Pattern(2, 2, false), "BMP")));
        EXPECT_TRUE(image.Draw(dc, RECT{0, 0, 4, 4}, false));
    }
    EXPECT_FALSE(testpixels::HasColour(canvas, 3, 3, RGB(255, 255, 255)));
}

// The pixels have to come through encoding unchanged, since DrawnRow compares exact colours;
// callers therefore use BMP and not a lossy format.
QImage TwoPixels(QRgb left, QRgb right) {
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, left);
    image.setPixel(1, 0, right);
    return image;
}

// Draws into a fresh white canvas of the target's width.
std::string DrawnRow(KitImage& image, int width, bool smooth) {
    QImage canvas = testpixels::Canvas(width, 1);
    {
        gui::Dc dc(&canvas);
        image.Draw(dc, RECT{0, 0, width, 1}, smooth);
    }
    std::string row;
    for (int x = 0; x < width; ++x) {
        const QRgb pixel = canvas.pixel(x, 0);
        // A blended or unpainted pixel matches neither colour and shows up as '?'.
        row += pixel == qRgb(255, 0, 0) ? 'R' : pixel == qRgb(0, 0, 255) ? 'B' : '?';
    }
    return row;
}

// The stretched copy kept between paints must never show a stale size,
// sampling or picture.
TEST(KitImageTest, KeptStretchedCopyFollowsSizeSamplingAndPicture) {
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    KitImage image;
    ASSERT_TRUE(Load(image, Encode(TwoPixels(red, blue), "BMP")));
    // Each source pixel covers half the width: two columns each at 4, three each at 6. The next
    // draw keeps the width of 6 and changes only the sampling, which blends colours near the
    // middle.
    EXPECT_EQ(DrawnRow(image, 4, false), "RRBB");
    EXPECT_EQ(DrawnRow(image, 6, false), "RRRBBB");
    EXPECT_NE(DrawnRow(image, 6, true), "RRRBBB");
    EXPECT_EQ(DrawnRow(image, 4, false), "RRBB");
    // The new picture has the same size and is drawn at the width and sampling used last, so only
    // the load itself can make the kept copy out of date.
    ASSERT_TRUE(Load(image, Encode(TwoPixels(blue, red), "BMP")));
    EXPECT_EQ(DrawnRow(image, 4, false), "BBRR");
}

}  // namespace
