// Where the line through a along da meets the line through b along db; the
// midpoint of a and b when the directions are parallel (both vertical, both
// horizontal, or a cross product below 1e-7 in magnitude).
#pragma once

#include "imaging/outline/outline_reader.h"

namespace glyphar {

OutlinePoint IntersectLines(OutlinePoint a, OutlinePoint da, OutlinePoint b, OutlinePoint db);

}  // namespace glyphar
