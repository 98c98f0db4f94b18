/*
 * Keeps the shared font in an optional; a reference handed out is good only until ReleaseFont
 * empties it.
 */
#include "ui/skin/global_font.h"

#include "foundation/drawing_helpers.h"

CGlobalFont::CGlobalFont() : normal_(CreateIconTitleFont(12, 400)) {}

const QFont& CGlobalFont::GetNormalFont() {
    std::optional<QFont>& font = Instance().normal_;
    if (!font)
        font = CreateIconTitleFont(12, 400);
    return *font;
}
