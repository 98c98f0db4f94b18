/*
 * Sorts a contour's segments by which side of v_ they face and writes each run of one side as a
 * closed band. Line, Quad and Cubic feed Add, which writes a run when the side changes, except the
 * first, which is kept for FinishContour. FinishContour must end each contour, because it settles
 * the first and last runs and clears the state for the next.
 */
#include "imaging/outline/edge_extruder.h"

#include <cmath>

#include "imaging/outline/intersect_lines.h"
#include "imaging/outline/stroke_walk.h"

namespace glyphar {

// A direction parallel to v_ has a zero cross product and counts as side 2.
int EdgeExtruder::SideOf(OutlinePoint direction) const { return Cross(direction, v_) > 0 ? 1 : 2; }

void EdgeExtruder::Line(OutlinePoint a, OutlinePoint b) { Add({a, {}, b, false, SideOf(b - a)}); }

void EdgeExtruder::Quad(OutlinePoint a, OutlinePoint c, OutlinePoint b) {
    const float denominator = Cross(a - 2 * c + b, v_);
    if (std::fabs(denominator) >= 0.00001f) {
        // Half the derivative is (c - a) + t(a - 2c + b); t is where its cross product with v_
        // vanishes. For a = (0,0), c = (1,1), b = (2,0), v_ = (1,0), t = 1/2 and q = (1,0.5).
        const float t = -Cross(c - a, v_) / denominator;
        if (t > 0 && t < 1) {
            const OutlinePoint q = QuadPoint(a, c, b, t);
            // The tangent at q runs along v_, so each half's control point is where that tangent
            // meets the original leg: (0.5,0.5) for the first half in the example above.
            Add({a, IntersectLines(q, v_, a, c - a), q, true, SideOf(c - a)});
            Add({q, IntersectLines(q, v_, b, b - c), b, true, SideOf(b - c)});
            return;
        }
    }
    Add({a, c, b, true, SideOf(c - a)});
}

void EdgeExtruder::Cubic(OutlinePoint a, OutlinePoint c1, OutlinePoint c2, OutlinePoint b) {
    FlattenCubic(a, c1, c2, b, 16, [this](OutlinePoint from, OutlinePoint to) { Line(from, to); });
}

void EdgeExtruder::Add(const Segment& segment) {
    std::vector<Segment>& current = inFirstRun_ ? firstRun_ : run_;
    if (current.empty() || current.back().side == segment.side) {
        current.push_back(segment);
        return;
    }
    sideChanged_ = true;
    // At the first change of side run_ is still empty and firstRun_ stays untouched.
    if (!inFirstRun_) EmitBand(run_);
    run_.clear();
    run_.push_back(segment);
    inFirstRun_ = false;
}

void EdgeExtruder::FinishContour() {
    if (sideChanged_) {
        if (run_.front().side == firstRun_.front().side) {
            // The contour is closed, so the last run leads into the first; appending firstRun_
            // keeps the joined segments in walking order.
            run_.insert(run_.end(), firstRun_.begin(), firstRun_.end());
            EmitBand(run_);
        } else {
            EmitBand(run_);
            EmitBand(firstRun_);
        }
    }
    firstRun_.clear();
    run_.clear();
    inFirstRun_ = true;
    sideChanged_ = false;
}

void EdgeExtruder::EmitBand(const std::vector<Segment>& run) {
    auto to = [this](OutlinePoint p) { builder_.LineTo(p.x, p.y); };
    auto forward = [&](OutlinePoint shift) {
        for (const Segment& s : run) {
            const OutlinePoint end = s.p1 + shift;
            if (s.quad) {
                const OutlinePoint control = s.c + shift;
                builder_.QuadTo(control.x, control.y, end.x, end.y);
            } else {
                to(end);
            }
        }
    };
    auto backward = [&](OutlinePoint shift) {
        for (auto s = run.rbegin(); s != run.rend(); ++s) {
            const OutlinePoint end = s->p0 + shift;
            if (s->quad) {
                const OutlinePoint control = s->c + shift;
                builder_.QuadTo(control.x, control.y, end.x, end.y);
            } else {
                to(end);
            }
        }
    };
    const OutlinePoint none{0, 0};
    // Opposite sides would give opposite turns if walked alike, so side 2 starts from the run's
    // far end. The edge back to the start is left to the contour's implied closing.
    if (run.front().side == 1) {
        builder_.MoveTo(run.front().p0.x, run.front().p0.y);
        forward(none);
        to(run.back().p1 + v_);
        backward(v_);
    } else {
        builder_.MoveTo(run.back().p1.x, run.back().p1.y);
        backward(none);
        to(run.front().p0 + v_);
        forward(v_);
    }
}

}  // namespace glyphar
