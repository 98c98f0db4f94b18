// Reads a native glyph reply (see glyph_reply_writer.h) into a builder:
// every polygon becomes a contour (no closing record), type 1 curves lines,
// type 2 quadratic splines, type 3 one cubic per three points; other curve
// types are stepped over. Coordinates are 16.16 fixed point with y up and
// become floats with y down. Every load is bounded by the reply: a byte
// count that runs past it ends the parse.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/outline/cg_outline.h"

namespace glyphar {

void ParseGlyphReply(std::span<const uint8_t> reply, CGOutline& builder);

}  // namespace glyphar
