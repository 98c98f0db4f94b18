/*
 * Turns contour segments into stroke pieces and writes each as a closed outline of its own. Lines,
 * quadratics and flattened cubics all end in Push, which holds back the first piece and the latest
 * one; Emit writes a piece to the builder. FinishContour has to follow each contour, since it
 * writes the two held pieces and resets the count for the next.
 */
#include "imaging/outline/border_stroker.h"

#include <cmath>

#include "imaging/outline/half_circle.h"
#include "imaging/outline/stroke_walk.h"

namespace glyphar {

void BorderStroker::Line(OutlinePoint a, OutlinePoint b) {
    // Lines shorter than about 0.03 units are dropped and do not count as pieces.
    if (LengthSquared(b - a) < 0.001f) return;
    Push(StrokePiece::Line(a, b, scale_));
}

void BorderStroker::Quad(OutlinePoint a, OutlinePoint c, OutlinePoint b) {
    // A control point beyond the chord makes the curve turn back; one split
    // where it turns keeps each half's offset close to a quadratic.
    const float chord = LengthSquared(b - a);
    const float toControl = LengthSquared(c - a);
    const float fromControl = LengthSquared(b - c);
    if (toControl > chord || fromControl > chord) {
        // The split divides the parameter in the ratio of the control legs. With a = 0, c = 3, b =
        // 2 on one axis, s = sqrt(9 / 1) = 3 and u = 0.75, where the curve reaches 2.25 and its
        // derivative is zero.
        const float s = std::sqrt(toControl / fromControl);
        const float u = s / (s + 1);
        const OutlinePoint q = QuadPoint(a, c, b, u);
        QuadPiece(a, a + u * (c - a), q);
        QuadPiece(q, c + u * (b - c), b);
        return;
    }
    QuadPiece(a, c, b);
}

void BorderStroker::Cubic(OutlinePoint a, OutlinePoint c1, OutlinePoint c2, OutlinePoint b) {
    const int lines = c1 == a && c2 == b ? 1 : 16;
    FlattenCubic(a, c1, c2, b, lines, [this](OutlinePoint from, OutlinePoint to) { Line(from, to); });
}

void BorderStroker::FinishContour() {
    if (pieces_ >= 2) {
        Emit(pending_);
        Emit(first_);
    }
    pieces_ = 0;
}

void BorderStroker::QuadPiece(OutlinePoint a, OutlinePoint c, OutlinePoint b) {
    // A control point within 0.001 of an end leaves hardly any tangent direction there, so the
    // chord stands in for the curve.
    if (LengthSquared(c - a) < 1e-6f || LengthSquared(b - c) < 1e-6f) {
        Line(a, b);
        return;
    }
    Push(StrokePiece::Quad(a, c, b, scale_));
}

// With three pieces, the first goes to first_, the second to pending_, and the third pushes the
// second out; FinishContour then writes the third and the first.
void BorderStroker::Push(const StrokePiece& piece) {
    if (pieces_ == 0) {
        first_ = piece;
    } else {
        if (pieces_ >= 2) Emit(pending_);
        pending_ = piece;
    }
    ++pieces_;
}

// Walks out along one side, round the end and back along the other side; the flat start is the
// contour's implied closing edge.
void BorderStroker::Emit(const StrokePiece& piece) {
    const OutlinePoint startOut = piece.p0 + piece.nS;
    const OutlinePoint endOut = piece.p2 + piece.nE;
    const OutlinePoint endIn = piece.p2 - piece.nE;
    const OutlinePoint startIn = piece.p0 - piece.nS;
    builder_.MoveTo(startOut.x, startOut.y);
    if (piece.quad) {
        const OutlinePoint control = piece.c + piece.dC;
        builder_.QuadTo(control.x, control.y, endOut.x, endOut.y);
    } else {
        builder_.LineTo(endOut.x, endOut.y);
    }
    AppendHalfCircle(builder_, endOut, endIn, halfWidth_);
    if (piece.quad) {
        const OutlinePoint control = piece.c - piece.dC;
        builder_.QuadTo(control.x, control.y, startIn.x, startIn.y);
    } else {
        builder_.LineTo(startIn.x, startIn.y);
    }
}

}  // namespace glyphar
