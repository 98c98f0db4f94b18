// Dialog templates are measured in dialog units: a quarter of the average
// character width and an eighth of the character height of the dialog's
// font, Windows' rule for templates with their own font (8 pt here, in the
// family of the given font).
#pragma once

#include <QFont>

#include "platform/core/win_types.h"

// The rectangle in pixels; each edge rounded to the nearest pixel.
RECT DialogUnitsToPixels(const RECT& units, const QFont& font);
