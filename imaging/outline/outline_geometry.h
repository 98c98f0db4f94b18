// Geometry over one outline stream in place: transform, move, the four
// bounds and the copy. Every walk is bounded (see OutlineReader); a stream
// too short for its first point is left alone and bounds to all zeros.
// Stateless; callers keep one stream to one thread.
#pragma once

#include <cstdint>

#include "imaging/outline/cg_outline.h"
#include "imaging/outline/glyphar.h"

namespace glyphar {

void TransformOutline(const OutlineMatrix& matrix, void* stream);
void MoveOutline(void* stream, float dx, float dy);
OutlineBox StoredBox(const void* stream);
// The curves themselves, sampled at t = 0, 1/16, ..., 1; control points
// left out.
OutlineBox SampledBox(const void* stream);
OutlineBox StandardBox(const OutlineMatrix& matrix);
// Null when the length field is 0 or the allocation gives nothing.
void* DuplicateOutline(const void* stream, OutlineAllocFn alloc);

}  // namespace glyphar
