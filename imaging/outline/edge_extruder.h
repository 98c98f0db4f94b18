// Extrudes a contour's edges along v: each segment gets side 1 when its
// direction crosses v positively (d.x v.y - d.y v.x > 0), else side 2; a
// quadratic is split where its tangent is parallel to v. Runs of one side
// become bands (the run, then the run shifted by v walked back), written so
// that every band turns the same way; the first run waits for the contour's
// end and joins the last run when their sides agree. A contour of one side
// writes nothing. Visitor of WalkContours, with closing segments.
#pragma once

#include <vector>

#include "imaging/outline/cg_outline.h"
#include "imaging/outline/outline_reader.h"

namespace glyphar {

class EdgeExtruder {
public:
    EdgeExtruder(CGOutline& builder, OutlinePoint v) : builder_(builder), v_(v) {}

    void Line(OutlinePoint a, OutlinePoint b);
    void Quad(OutlinePoint a, OutlinePoint c, OutlinePoint b);
    void Cubic(OutlinePoint a, OutlinePoint c1, OutlinePoint c2, OutlinePoint b);
    void FinishContour();

private:
    struct Segment {
        OutlinePoint p0;
        OutlinePoint c;
        OutlinePoint p1;
        bool quad;
        int side;
    };

    int SideOf(OutlinePoint direction) const;
    void Add(const Segment& segment);
    void EmitBand(const std::vector<Segment>& run);

    CGOutline& builder_;
    OutlinePoint v_;
    std::vector<Segment> firstRun_;
    std::vector<Segment> run_;
    bool inFirstRun_ = true;
    bool sideChanged_ = false;
};

}  // namespace glyphar
