// Conversions between the Windows value types the drawing code keeps and
// Qt's. RECT right and bottom edges are exclusive; COLORREF is 0x00BBGGRR and
// is never handed to Qt as a QRgb.
#pragma once

#include <QColor>
#include <QRect>

#include "platform/core/win_types.h"

namespace gui {

QRect ToQRect(const RECT& rect);
RECT ToRECT(const QRect& rect);

// Opaque colour; the unused top byte of a COLORREF is ignored.
QColor ToQColor(COLORREF colour);
// Alpha is dropped.
COLORREF ToCOLORREF(const QColor& colour);

}  // namespace gui
