// One stroked segment with its side offsets: a line piece (p0, p2, n) or a
// quadratic piece (p0, c, p2, nS, nE and the control offset dC). An offset
// is halfWidth x sideFactor times the unit normal (dy, -dx) of a direction.
#pragma once

#include <cmath>

#include "imaging/outline/intersect_lines.h"
#include "imaging/outline/point_math.h"

namespace glyphar {

inline OutlinePoint SideOffset(OutlinePoint direction, float scale) {
    const float length = std::sqrt(LengthSquared(direction));
    return (scale / length) * OutlinePoint{direction.y, -direction.x};
}

struct StrokePiece {
    bool quad = false;
    OutlinePoint p0;
    OutlinePoint c;
    OutlinePoint p2;
    OutlinePoint nS;  // the only offset of a line piece
    OutlinePoint nE;
    OutlinePoint dC;

    static StrokePiece Line(OutlinePoint p0, OutlinePoint p1, float scale) {
        StrokePiece piece;
        piece.p0 = p0;
        piece.p2 = p1;
        piece.nS = SideOffset(p1 - p0, scale);
        piece.nE = piece.nS;
        return piece;
    }

    // Tangents at both ends must not be degenerate.
    static StrokePiece Quad(OutlinePoint p0, OutlinePoint c, OutlinePoint p2, float scale) {
        StrokePiece piece;
        piece.quad = true;
        piece.p0 = p0;
        piece.c = c;
        piece.p2 = p2;
        piece.nS = SideOffset(c - p0, scale);
        piece.nE = SideOffset(p2 - c, scale);
        piece.dC = IntersectLines(p0 + piece.nS, c - p0, p2 + piece.nE, p2 - c) - c;
        return piece;
    }
};

}  // namespace glyphar
