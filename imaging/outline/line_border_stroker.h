// Strokes every contour as an open path: lines only (cubics in 16 lines or
// 1, quadratics in 1 to 16), each line one closed piece, written in path
// order when the contour ends. Round caps put half circles at both ends;
// square caps extend the first and last piece by the offset length. Joins
// are round. Visitor of WalkContours, without closing segments.
#pragma once

#include <vector>

#include "imaging/outline/cg_outline.h"
#include "imaging/outline/stroke_piece.h"

namespace glyphar {

class LineBorderStroker {
public:
    LineBorderStroker(CGOutline& builder, float halfWidth, float sideFactor, bool roundCaps)
        : builder_(builder), halfWidth_(halfWidth), scale_(halfWidth * sideFactor), roundCaps_(roundCaps) {}

    void Line(OutlinePoint a, OutlinePoint b);
    void Quad(OutlinePoint a, OutlinePoint c, OutlinePoint b);
    void Cubic(OutlinePoint a, OutlinePoint c1, OutlinePoint c2, OutlinePoint b);
    void FinishContour();

private:
    void Emit(const StrokePiece& piece, bool first, bool last);

    CGOutline& builder_;
    float halfWidth_;
    float scale_;
    bool roundCaps_;
    std::vector<StrokePiece> pieces_;
};

}  // namespace glyphar
