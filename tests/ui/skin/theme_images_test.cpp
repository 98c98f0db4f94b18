// The generated theme: every row of the generator's table is in the program
// folder by its exact name, in its extension's format by content, at its
// size, loading the way its windows load it; the generator writes the same
// bytes every run; and the captions drawn on the theme keep their contrast.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <string>

#include "foundation/drawing_helpers.h"
#include "platform/core/gif_blocks.h"
#include "resources/theme_generator/theme_images.h"
#include "tests/support/test_home.h"
#include "tests/ui/ui_test_support.h"
#include "ui/skin/img_base.h"
#include "ui/skin/path_manager.h"
#include "ui/skin/picture_ex.h"

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

uint32_t Le(const QByteArray& bytes, int offset, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | uint8_t(bytes[offset + i]);
    return value;
}

using uitest::Contrast;
using uitest::Luminance;

class ThemeImagesTest : public uitest::UiTest {};

TEST_F(ThemeImagesTest, EveryRowIsWrittenInItsFormatAtItsSize) {
    ASSERT_FALSE(theme::ThemeImages().empty());
    for (const theme::ThemeImage& row : theme::ThemeImages()) {
        SCOPED_TRACE(row.path);
        const QString path = uitest::ThemeRoot() + row.path;
        ASSERT_TRUE(QFileInfo(path).isFile());
        // The exact name: the folder lists it with this letter case.
        const QFileInfo info(path);
        EXPECT_TRUE(QDir(info.path()).entryList(QDir::Files).contains(info.fileName()));
        const QByteArray bytes = ReadAll(path);
        ASSERT_GT(bytes.size(), 30);
        const QString suffix = info.suffix().toLower();  // "report.JPG" is a JPEG
        if (suffix == "jpg") {
            EXPECT_EQ(bytes.left(3), QByteArray("\xFF\xD8\xFF"));
            auto image = CreateImgObject(1);
            image->Load(path);
            EXPECT_EQ(QSize(image->Width(), image->Height()), row.size);
        } else if (suffix == "png") {
            EXPECT_EQ(bytes.left(8), QByteArray("\x89PNG\r\n\x1A\n"));
            EXPECT_EQ(uint8_t(bytes[25]), 6);  // colour type: RGB with alpha
            auto image = CreateImgObject(1);
            image->Load(path);
            EXPECT_EQ(QSize(image->Width(), image->Height()), row.size);
        } else if (suffix == "bmp") {
            EXPECT_EQ(bytes.left(2), QByteArray("BM"));
            EXPECT_EQ(Le(bytes, 14, 4), 40u);  // BITMAPINFOHEADER
            EXPECT_EQ(Le(bytes, 28, 2), 24u);  // bits per pixel
            EXPECT_EQ(Le(bytes, 30, 4), 0u);   // BI_RGB
            EXPECT_EQ(LoadBitmapFile(path).size(), row.size);
        } else if (suffix == "gif") {
            EXPECT_EQ(bytes.left(6), QByteArray("GIF89a"));
            CPictureEx picture;
            ASSERT_TRUE(picture.Load(path));
            EXPECT_EQ(picture.size(), row.size);
            EXPECT_GT(picture.GetFrameCount(), 1);
        } else {
            ADD_FAILURE() << "no format check for ." << suffix.toStdString();
        }
    }
}

TEST_F(ThemeImagesTest, TheSpinnerHasEightFramesOfATenthWithDisposalTwo) {
    const QString path = uitest::ThemeRoot() + "loading.gif";
    CPictureEx picture;
    ASSERT_TRUE(picture.Load(path));
    EXPECT_EQ(picture.GetFrameCount(), 8);
    EXPECT_EQ(picture.FrameDelayMs(), 100);
    const QByteArray bytes = ReadAll(path);
    const auto frames = core::CutGifFrames(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
    ASSERT_EQ(frames.size(), 8u);
    for (const core::GifFrameCut& frame : frames) {
        EXPECT_EQ(frame.delay, 10);
        EXPECT_EQ(frame.disposal, 2);
    }
}

TEST_F(ThemeImagesTest, TheGeneratorWritesTheSameBytesEveryRun) {
    const QString again = QString::fromStdString(testsupport::HomeRoot()) + "/Theme";
    ASSERT_TRUE(theme::WriteThemeImages(again));
    for (const theme::ThemeImage& row : theme::ThemeImages())
        EXPECT_TRUE(ReadAll(again + "/" + row.path) == ReadAll(uitest::ThemeRoot() + row.path)) << row.path;
    QDir(again).removeRecursively();
}

TEST_F(ThemeImagesTest, CaptionsKeepTheirContrast) {
    // Faces under the buttons' fixed captions: black text (normal, hover,
    // pressed) and the 0x7F7F7F grey of disabled buttons.
    const double grey = Luminance(qRgb(0x7F, 0x7F, 0x7F));
    int faces = 0;
    for (const theme::ThemeImage& row : theme::ThemeImages()) {
        const std::string name = row.path;
        if (name.find("btn_bk") == std::string::npos && name.find("btn_common") == std::string::npos &&
            name.find("btn_long_bk") == std::string::npos)
            continue;
        SCOPED_TRACE(name);
        ++faces;
        const QImage face(uitest::ThemeRoot() + row.path);
        // Captions stay clear of the border and its JPEG fringe.
        constexpr int kMargin = 3;
        double darkest = 1.0;
        for (int y = kMargin; y < face.height() - kMargin; ++y)
            for (int x = kMargin; x < face.width() - kMargin; ++x) darkest = std::min(darkest, Luminance(face.pixel(x, y)));
        EXPECT_GE(Contrast(darkest, 0.0), 4.5);
        if (name.find("unenable") != std::string::npos) {
            EXPECT_GE(Contrast(darkest, grey), 3.0);
        }
    }
    EXPECT_EQ(faces, 8);
    // The popups' caption colour on both title colours, and a dark dialog.
    const CPathManager& theme = CPathManager::Instance();
    const auto colour = [](COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); };
    const double caption = Luminance(qRgb(0x3C, 0x3C, 0x3C));
    EXPECT_GE(Contrast(Luminance(colour(theme.m_dwRGBWndPopoTitle[0])), caption), 4.5);
    EXPECT_GE(Contrast(Luminance(colour(theme.m_dwRGBWndPopoTitle[1])), caption), 4.5);
    EXPECT_LT(Luminance(colour(theme.m_dwRGBDlgPopupBase)), 0.05);
}

}  // namespace
