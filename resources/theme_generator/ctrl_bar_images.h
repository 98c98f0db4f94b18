// The playback control bar's skin rows: its buttons, lamps, background,
// separator, seek and volume bar pictures below "play_ctrl_bar/", and the
// empty video surface's picture.
#pragma once

#include <vector>

#include "resources/theme_generator/theme_images.h"

namespace theme {

std::vector<ThemeImage> CtrlBarImages();

}  // namespace theme
