// Appends a half circle of four quadratics from s to e around their
// midpoint, radius r, turning from +x towards +y. It meets s and e exactly
// only when they are 2r apart (the strokers' sideFactor 1).
#pragma once

#include "imaging/outline/cg_outline.h"

namespace glyphar {

void AppendHalfCircle(CGOutline& builder, OutlinePoint s, OutlinePoint e, float r);

}  // namespace glyphar
