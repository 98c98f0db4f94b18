/*
 * Gathers a contour's straight pieces and writes them out as closed shapes. Line collects pieces,
 * Quad and Cubic feed it their flattened segments, and FinishContour emits and clears the list, so
 * it must follow each contour. The wait is needed because Emit has to know which pieces are first
 * and last to place the caps.
 */
#include "imaging/outline/line_border_stroker.h"

#include "imaging/outline/half_circle.h"
#include "imaging/outline/stroke_walk.h"

namespace glyphar {

void LineBorderStroker::Line(OutlinePoint a, OutlinePoint b) {
    // Compares the squared length, so lines shorter than about 0.032 are dropped.
    if (LengthSquared(b - a) < 0.001f) return;
    pieces_.push_back(StrokePiece::Line(a, b, scale_));
}

void LineBorderStroker::Quad(OutlinePoint a, OutlinePoint c, OutlinePoint b) {
    const int lines = QuadSegmentCount(a, c, b);
    OutlinePoint from = a;
    for (int i = 1; i <= lines; ++i) {
        const OutlinePoint to = QuadPoint(a, c, b, static_cast<float>(i) / lines);
        Line(from, to);
        from = to;
    }
}

void LineBorderStroker::Cubic(OutlinePoint a, OutlinePoint c1, OutlinePoint c2, OutlinePoint b) {
    // Controls that sit on the ends make the cubic a straight line.
    const int lines = c1 == a && c2 == b ? 1 : 16;
    FlattenCubic(a, c1, c2, b, lines, [this](OutlinePoint from, OutlinePoint to) { Line(from, to); });
}

void LineBorderStroker::FinishContour() {
    for (size_t i = 0; i < pieces_.size(); ++i) Emit(pieces_[i], i == 0, i + 1 == pieces_.size());
    pieces_.clear();
}

void LineBorderStroker::Emit(const StrokePiece& piece, bool first, bool last) {
    const OutlinePoint n = piece.nS;
    // The piece's direction, as long as its offset.
    const OutlinePoint e{-n.y, n.x};
    const OutlinePoint p0 = piece.p0;
    const OutlinePoint p1 = piece.p2;
    auto move = [&](OutlinePoint p) { builder_.MoveTo(p.x, p.y); };
    auto line = [&](OutlinePoint p) { builder_.LineTo(p.x, p.y); };
    if (roundCaps_) {
        if (first) {
            move(p0 - n);
            AppendHalfCircle(builder_, p0 - n, p0 + n, halfWidth_);
        } else {
            move(p0 + n);
        }
        line(p1 + n);
        AppendHalfCircle(builder_, p1 + n, p1 - n, halfWidth_);
        line(p0 - n);
        return;
    }
    move(first ? p0 + n - e : p0 + n);
    if (last) {
        line(p1 + n + e);
        line(p1 - n + e);
    } else {
        line(p1 + n);
        // The half circle reaches over the start of the next piece and forms the round join.
        AppendHalfCircle(builder_, p1 + n, p1 - n, halfWidth_);
    }
    line(first ? p0 - n - e : p0 - n);
}

}  // namespace glyphar
