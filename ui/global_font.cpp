/*
 * Creates the font in the constructor, so GetNormalFont only hands out a reference to it.
 */
#include "ui/global_font.h"

#include "foundation/drawing_helpers.h"

CGlobalFont::CGlobalFont() : normal_(CreateIconTitleFont(12, 400)) {}
