/*
 * Turns RECT edges into Qt origin and size and back, and packed colours into QColor and back.
 */
#include "platform/gui/gdi_types.h"

namespace gui {

QRect ToQRect(const RECT& rect) {
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// Edges are summed here because QRect::right() is x + width - 1, one short of a RECT edge.
RECT ToRECT(const QRect& rect) {
    return RECT{rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()};
}

QColor ToQColor(COLORREF colour) {
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

COLORREF ToCOLORREF(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return RGB(rgb.red(), rgb.green(), rgb.blue());
}

}  // namespace gui
