// The theme the program wears: the style chosen in the user's "UIStyle.ini"
// (seeded from the program folder's copy when there is one; never written),
// the theme folders under the program folder's "Theme/", and the three frame
// colours from the theme's "color_config.ini" (read only), with built-in
// defaults per style. Built once on first use and read-only after that, so
// any thread may read it; tests construct their own.
#pragma once

#include <QString>

#include "app/static_object.h"
#include "platform/core/win_types.h"

namespace gui {
class Dc;
}

class CPathManager : public CStaticObject<CPathManager> {
public:
    // Reads both files now.
    CPathManager();

    // Folders end with '/'.
    QString GetThemeFolder() const { return themeFolder_; }
    QString GetCommonFolder() const { return commonFolder_; }
    QString GetLogoFolder() const { return logoFolder_; }
    int GetStyle() const { return style_; }

    // The title strip's vertical gradient; the bottom strip runs the other way.
    void DrawTitleGradient(gui::Dc& dc, const RECT& rect, bool bottomStrip) const;
    void FillDialogBackground(gui::Dc& dc, const RECT& rect) const;

    // The "r,g,b" value of `key` in section COLOR of the theme's colour file:
    // pieces split at commas, each read as a decimal number (leading blanks,
    // a fraction cut off), missing pieces 0, pieces past the third ignored,
    // each component reduced to its low 8 bits. The default when the key is
    // missing.
    COLORREF ReadColor(const QString& key, COLORREF defaultColour) const;

    COLORREF m_dwRGBWndPopoTitle[2] = {0, 0};
    COLORREF m_dwRGBDlgPopupBase = 0;

private:
    QString themeFolder_;
    QString commonFolder_;
    QString logoFolder_;
    int style_ = 0;
};
