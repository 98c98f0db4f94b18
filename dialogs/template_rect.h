// A control's place given in dialog units of its template, in pixels of the
// program's normal font.
#pragma once

#include <QRect>

QRect TemplateRect(int x, int y, int cx, int cy);
