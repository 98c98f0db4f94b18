// The colours of the program's own theme. Surfaces are dark; light faces sit
// only under text the windows draw in a fixed dark colour (captioned buttons,
// the popup title strips), so that every caption keeps its contrast.
#pragma once

#include <QColor>

namespace theme {

inline const QColor kSurface(0x24, 0x28, 0x2E);
inline const QColor kSurfaceRaised(0x30, 0x35, 0x3C);
inline const QColor kGlyph(0xE6, 0xE8, 0xEB);
inline const QColor kAccent(0x3D, 0x7C, 0xC9);
inline const QColor kWarning(0xE0, 0xA0, 0x30);
inline const QColor kError(0xC8, 0x40, 0x3A);

// Faces under dark captions: normal, hovered or pressed, disabled.
inline const QColor kFaceTop(0xF4, 0xF5, 0xF7);
inline const QColor kFaceBottom(0xDC, 0xDF, 0xE4);
inline const QColor kFaceBorder(0x9A, 0xA3, 0xAE);
inline const QColor kHotFaceTop(0xE6, 0xF0, 0xFB);
inline const QColor kHotFaceBottom(0xC9, 0xDC, 0xF2);
inline const QColor kDisabledFace(0xEC, 0xED, 0xEF);
inline const QColor kDisabledBorder(0xC4, 0xC8, 0xCE);

// The title strip's gradient, as color_config.ini gives it.
inline const QColor kTitleTop(214, 218, 224);
inline const QColor kTitleBottom(246, 247, 249);

// The busy window clears its spinner to this colour.
inline const QColor kBusyBackground(0xE6, 0xE6, 0xE6);

// Status lamps: lit red, lit green, unlit.
inline const QColor kLampRed(0xE0, 0x30, 0x2A);
inline const QColor kLampGreen(0x2F, 0xB3, 0x4A);
inline const QColor kLampUnlit(0x2A, 0x2D, 0x31);

// The delete mark of a choice tag, normal and under the pointer (the tag's
// own text colours).
inline const QColor kMarkNormal(50, 50, 50);
inline const QColor kMarkHot(255, 102, 0);

// The picker's arrow keys.
inline const QColor kArrowKey(73, 73, 73);
inline const QColor kArrowHeld(124, 124, 124);

}  // namespace theme
