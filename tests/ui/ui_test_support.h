// What the toolkit's tests share: the generated theme of the program folder,
// a language file whose texts equal their numbers, pixel reads of grabbed
// widgets and the contrast of two colours.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "app/language.h"
#include "app/setting.h"
#include "platform/core/folders.h"
#include "platform/core/win_types.h"
#include "tests/support/test_home.h"
#include "ui/skin/path_manager.h"

namespace uitest {

// The program folder's theme, as the build generated it.
inline QString ThemeRoot() { return QString::fromStdString(core::ProgramFolder()) + "Theme/"; }
inline QString DefaultTheme() { return CPathManager::Instance().GetThemeFolder(); }

inline COLORREF PixelAt(const QImage& image, int x, int y) {
    const QRgb pixel = image.pixel(x, y);
    return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

inline QImage Grab(QWidget& widget) { return widget.grab().toImage(); }

// Relative luminance of an sRGB colour, as the contrast of readable text is
// measured (4.5 : 1 for normal text).
inline double Luminance(QRgb pixel) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) + 0.0722 * linear(qBlue(pixel));
}

inline double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// Sets the current language file to one where every text the toolkit uses
// is its own number, and leaves the settings loaded (theme roots known).
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        CSetting::GetInstance()->Load(QStringList{QStringLiteral("CorvanePlayer")});
        const std::string path = testsupport::HomeRoot() + "/numbers.lng";
        std::ofstream file(path, std::ios::trunc);
        file << "[STRING]\n";
        for (int number : {10001, 10003, 10101, 10201, 10203, 11117, 11118, 11185}) file << number << '=' << number << '\n';
        file.close();
        CLanguage::GetInstance()->SetLanguageFile(QString::fromStdString(path));
    }
};

}  // namespace uitest
