// The file panel's skin rows: the open-file and open-folder buttons of the
// criteria column, a face with the glyph in the part left of the caption.
#pragma once

#include <vector>

#include "resources/theme_generator/theme_images.h"

namespace theme {

std::vector<ThemeImage> PanelFileImages();

}  // namespace theme
