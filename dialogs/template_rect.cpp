/*
 * Converts both corners from dialog units to pixels and derives the size from their difference.
 */
#include "dialogs/template_rect.h"

#include "ui/layout/dialog_units.h"
#include "ui/skin/global_font.h"

QRect TemplateRect(int x, int y, int cx, int cy) {
    const RECT pixels = DialogUnitsToPixels(RECT{x, y, x + cx, y + cy}, CGlobalFont::GetNormalFont());
    return QRect(pixels.left, pixels.top, pixels.right - pixels.left, pixels.bottom - pixels.top);
}
