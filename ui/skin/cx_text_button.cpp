/*
 * Fills in what the caller left out of an image button: the caption when it is painted, the
 * pictures when they are set.
 */
#include "ui/skin/cx_text_button.h"

#include "ui/skin/path_manager.h"

void CCxTextButton::DrawItem(gui::Dc& dc) {
    if (CaptionRef().isEmpty()) CaptionRef() = text();
    DrawFace(dc, CaptionRef(), false);
}

void CCxLongTextButton::SetImages(const QString& normal, const QString& pressed,
                                  const QString& hover, const QString& disabled) {
    // If either of the two is missing, the other is dropped as well, along with hover and
    // disabled.
    if (!normal.isEmpty() && !pressed.isEmpty()) {
        CCxTextButton::SetImages(normal, pressed, hover, disabled);
        return;
    }
    const QString theme = CPathManager::Instance().GetThemeFolder();
    const QString over = theme + QStringLiteral("btn_long_bk_over.jpg");
    CCxTextButton::SetImages(theme + QStringLiteral("btn_long_bk.jpg"), over, over,
                             theme + QStringLiteral("btn_long_bk_unenable.jpg"));
}
