// Turns a FreeType outline (26.6 units, y up) into the native glyph reply
// that the glyph parser reads: polygons with 16-byte headers (byte count,
// type 24, start point), then curve records (uint16 type, uint16 count,
// 16.16 fixed points): type 1 lines, type 2 quadratic splines (implied
// on-curve midpoints, the last point on the curve), type 3 cubics (three
// points each). A contour that starts off the curve starts at its implied
// on-curve point; a straight closing segment is left implicit.
#pragma once

#include <cstdint>
#include <vector>

#include <ft2build.h>
#include FT_OUTLINE_H

namespace glyphar {

// Empty when the outline has no contour, is malformed, or a coordinate does
// not fit 16.16.
std::vector<uint8_t> WriteGlyphReply(const FT_Outline& outline);

}  // namespace glyphar
