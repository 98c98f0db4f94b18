// Every text the windows draw on a theme image stands out from it by at
// least 4.5 : 1: each row pairs a text colour with the part of the generated
// picture the text lies on, and the worst pixel there counts. (The popup
// caption on the theme's title colours is checked with the button faces.)
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <vector>

#include "platform/core/win_types.h"
#include "tests/ui/ui_test_support.h"

namespace {

QRgb RgbOf(COLORREF colour) { return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

struct TextOnImage {
    const char* image;  // below Theme/
    COLORREF text;
    QRect area;  // where the text lies; empty: all but a 3-pixel border
};

// The worst contrast of `text` against the pixels of `area`.
double WorstContrast(const QImage& picture, QRgb text, QRect area) {
    if (area.isEmpty()) area = picture.rect().adjusted(3, 3, -3, -3);
    const double textLuminance = uitest::Luminance(text);
    double worst = 21.0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            worst = std::min(worst, uitest::Contrast(textLuminance, uitest::Luminance(picture.pixel(x, y))));
    return worst;
}

class ThemeContrastTest : public uitest::UiTest {};

TEST_F(ThemeContrastTest, EveryTextOnAThemeImageReachesFourAndAHalfToOne) {
    constexpr COLORREF kBlack = RGB(0, 0, 0);
    constexpr COLORREF kWhite = RGB(255, 255, 255);
    // The control bar's time row: its labels, rate and time texts, all on
    // the middle piece (the edge pieces stay clear of texts).
    constexpr COLORREF kBarText = RGB(50, 50, 255);
    // The main window's page tags: caption at x = 50, black, hot blue.
    constexpr COLORREF kTagHot = RGB(22, 111, 167);
    const QRect tagCaption(50, 14, 50, 18);
    const std::vector<TextOnImage> rows = {
        {"play_ctrl_bar/ctrl_bk_mid.bmp", kBarText, QRect(0, 1, 16, 14)},
        {"Default/top_tag_btn_video.jpg", kBlack, tagCaption},
        {"Default/top_tag_btn_video_over.jpg", kTagHot, tagCaption},
        {"Default/top_tag_btn_record.jpg", kBlack, tagCaption},
        {"Default/top_tag_btn_record_over.jpg", kTagHot, tagCaption},
        {"Default/top_tag_btn_report.jpg", kBlack, tagCaption},
        {"Default/top_tag_btn_report_over.jpg", kTagHot, tagCaption},
        {"Default/top_tag_btn_other.jpg", kBlack, tagCaption},
        {"Default/top_tag_btn_other_over.jpg", kTagHot, tagCaption},
        // Captioned buttons: black in every state but the disabled one.
        {"Default/btn_bk.jpg", kBlack, {}},
        {"Default/btn_bk_over.jpg", kBlack, {}},
        {"Default/btn_long_bk.jpg", kBlack, {}},
        {"Default/btn_long_bk_over.jpg", kBlack, {}},
        {"btn_common.jpg", kBlack, {}},
        {"btn_common_sel.jpg", kBlack, {}},
        {"Default/btn_very_long_normal.jpg", kBlack, {}},
        {"Default/btn_very_long_over.jpg", kBlack, {}},
        {"Common/uinbut_terminal_monitor_normal.jpg", kBlack, {}},
        {"Common/uinbut_terminal_monitor_over.jpg", kBlack, {}},
        {"curve_btn.jpg", kBlack, {}},
        {"curve_btn_sel.jpg", kBlack, {}},
        {"panel_file/btn_normal.jpg", kBlack, {}},
        {"panel_file/btn_sel_small.jpg", kBlack, {}},
        // The selected row of the owner-drawn tree.
        {"tree/item_bk_left.bmp", kBlack, QRect(0, 2, 5, 16)},
        {"tree/item_bk_mid.bmp", kBlack, QRect(0, 2, 16, 16)},
        {"tree/item_bk_right.bmp", kBlack, QRect(0, 2, 6, 16)},
        // The login panel's white labels, below its accent band.
        {"login_bg.png", kWhite, QRect(10, 80, 440, 120)},
        {"login_bg_ex.png", kWhite, QRect(10, 80, 440, 120)},
    };
    for (const TextOnImage& row : rows) {
        SCOPED_TRACE(row.image);
        const QImage picture(uitest::ThemeRoot() + row.image);
        ASSERT_FALSE(picture.isNull());
        EXPECT_GE(WorstContrast(picture, RgbOf(row.text), row.area), 4.5);
    }
}

}  // namespace
