// Strokes closed contours with round joins: every line, flattened cubic,
// closing segment and (split) quadratic becomes one closed piece, flat at its
// start and round at its end, written to the builder one contour behind the
// next so that a contour's pieces come out as s2 ... sn, s1. A contour of
// fewer than two pieces writes nothing. Visitor of WalkContours.
#pragma once

#include "imaging/outline/cg_outline.h"
#include "imaging/outline/stroke_piece.h"

namespace glyphar {

class BorderStroker {
public:
    BorderStroker(CGOutline& builder, float halfWidth, float sideFactor)
        : builder_(builder), halfWidth_(halfWidth), scale_(halfWidth * sideFactor) {}

    void Line(OutlinePoint a, OutlinePoint b);
    void Quad(OutlinePoint a, OutlinePoint c, OutlinePoint b);
    void Cubic(OutlinePoint a, OutlinePoint c1, OutlinePoint c2, OutlinePoint b);
    void FinishContour();

private:
    void QuadPiece(OutlinePoint a, OutlinePoint c, OutlinePoint b);
    void Push(const StrokePiece& piece);
    void Emit(const StrokePiece& piece);

    CGOutline& builder_;
    float halfWidth_;
    float scale_;
    int pieces_ = 0;
    StrokePiece first_;
    StrokePiece pending_;
};

}  // namespace glyphar
