// Copies an engine bitmap into a mask: mask row r is engine row
// height - 1 - r, each sample 255 minus the engine's, and the rest of every
// mask row up to its pitch is 0.
#pragma once

#include <cstdint>

#include "imaging/outline/raster_engine.h"

namespace glyphar {

void CopyCoverageRows(const EngineBitmap& bitmap, uint8_t* mask, int32_t pitch);

}  // namespace glyphar
