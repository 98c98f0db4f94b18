// The main window's skin rows: the top bar's page, settings and window
// buttons below "Default/", its logo, the video page's picker toggle below
// "picker/" and the picker's empty-slot picture.
#pragma once

#include <vector>

#include "resources/theme_generator/theme_images.h"

namespace theme {

std::vector<ThemeImage> MainWindowImages();

}  // namespace theme
