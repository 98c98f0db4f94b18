/*
 * Resolves the theme in a chain when constructed: the style number names the ini section, the
 * section names the theme folder, and the folder holds the colour file. ReadColor builds its path
 * from themeFolder_, so that must be set before the first colour is read. The drawing methods then
 * use only the stored colours.
 */
#include "ui/skin/path_manager.h"

#include <QStringList>

#include "platform/core/folders.h"
#include "platform/core/profile.h"
#include "platform/gui/dc.h"
#include "ui/skin/leading_numbers.h"
#include "ui/skin/skin_drawing.h"

namespace {

// Limits the folder name and, in ReadColor, the whole colour value, counted in QString characters.
constexpr int kFolderNameLimit = 259;
constexpr int kStyleWithOwnColours = 2;

struct StyleColours {
    COLORREF titleTop;
    COLORREF titleBottom;
    COLORREF dialog;
};
constexpr StyleColours kStyle2Colours{RGB(133, 181, 227), RGB(255, 255, 255), RGB(15, 76, 139)};
constexpr StyleColours kOtherColours{RGB(180, 180, 180), RGB(255, 255, 255), RGB(127, 127, 127)};

}  // namespace

CPathManager::CPathManager() {
    const QString program = QString::fromStdString(core::ProgramFolder());
    const std::string styleFile = core::SeedConfigFile("UIStyle.ini");
    style_ = core::ReadProfileInt(styleFile, L"CONFIG", L"UI_STYLE", 0);
    const std::wstring section = L"STYLE" + std::to_wstring(style_);
    // Style 3 looks up FOLDER in section STYLE3; without that key the theme folder becomes
    // "Theme/Default/" under the program folder.
    QString folder = QString::fromStdWString(
        core::ReadProfileString(styleFile, section, L"FOLDER").value_or(L"Default"));
    folder.truncate(kFolderNameLimit);
    themeFolder_ = program + QStringLiteral("Theme/") + folder + u'/';
    commonFolder_ = program + QStringLiteral("Theme/Common/");
    logoFolder_ = program + QStringLiteral("Theme/Logo/");
    // Chosen by style number, not by folder, so two styles sharing a folder can still differ in
    // the colours its file leaves out.
    const StyleColours& defaults = style_ == kStyleWithOwnColours ? kStyle2Colours : kOtherColours;
    // The brackets are part of the key's text in the file, not an index into anything there.
    m_dwRGBWndPopoTitle[0] = ReadColor(QStringLiteral("m_dwRGBWndPopoTitle[0]"), defaults.titleTop);
    m_dwRGBWndPopoTitle[1] = ReadColor(QStringLiteral("m_dwRGBWndPopoTitle[1]"), defaults.titleBottom);
    m_dwRGBDlgPopupBase = ReadColor(QStringLiteral("m_dwRGBDlgPopupBase"), defaults.dialog);
}

COLORREF CPathManager::ReadColor(const QString& key, COLORREF defaultColour) const {
    const std::string file = (themeFolder_ + QStringLiteral("color_config.ini")).toStdString();
    const auto value = core::ReadProfileString(file, L"COLOR", key.toStdWString());
    // Only an absent value takes the default: an empty one splits into a single empty piece and
    // gives black.
    if (!value) return defaultColour;
    const QStringList pieces = QString::fromStdWString(*value).left(kFolderNameLimit).split(u',');
    unsigned components[3] = {0, 0, 0};
    // The value "300,-1,7.9" gives 44, 255 and 7: 300 and -1 keep their low 8 bits, and the
    // integer reader stops at the point.
    for (int i = 0; i < 3 && i < pieces.size(); ++i)
        components[i] = unsigned(LeadingInteger(pieces[i])) & 0xFF;
    return RGB(components[0], components[1], components[2]);
}

void CPathManager::DrawTitleGradient(gui::Dc& dc, const RECT& rect, bool bottomStrip) const {
    const COLORREF top = m_dwRGBWndPopoTitle[bottomStrip ? 1 : 0];
    const COLORREF bottom = m_dwRGBWndPopoTitle[bottomStrip ? 0 : 1];
    GradientFillV(&dc, &rect, top, bottom);
}

void CPathManager::FillDialogBackground(gui::Dc& dc, const RECT& rect) const {
    FillRectSolidBrush(dc, rect, m_dwRGBDlgPopupBase);
}
