/*
 * Serialises each contour as one polygon. WriteContour converts the points to fixed point, picks
 * the start point and puts it at the end of the list, then walks the list once, collecting runs of
 * line points and runs of control points that ReplyAppender writes as curve records. The bytes go
 * to one growing buffer, and a polygon's byte count is filled in after its records. One bad
 * contour empties the whole reply, so a partial glyph is not returned.
 */
#include "imaging/outline/glyph_reply_writer.h"

#include <cstring>

namespace glyphar {
namespace {

constexpr uint32_t kPolygonType = 24;
constexpr uint16_t kCurveLines = 1;
constexpr uint16_t kCurveQuadratic = 2;
constexpr uint16_t kCurveCubic = 3;

struct FixedPoint {
    int64_t x;
    int64_t y;
};

class ReplyAppender {
public:
    std::vector<uint8_t>& Bytes() { return bytes_; }
    size_t Size() const { return bytes_.size(); }
    void U16(uint16_t value) { Append(&value, 2); }
    void U32(uint32_t value) { Append(&value, 4); }
    void Point(const FixedPoint& p) {
        U32(static_cast<uint32_t>(static_cast<int32_t>(p.x)));
        U32(static_cast<uint32_t>(static_cast<int32_t>(p.y)));
    }
    void PatchU32(size_t at, uint32_t value) { std::memcpy(bytes_.data() + at, &value, 4); }
    void Curve(uint16_t type, const std::vector<FixedPoint>& points) {
        if (points.empty()) return;
        U16(type);
        U16(static_cast<uint16_t>(points.size()));
        for (const FixedPoint& p : points) Point(p);
    }

private:
    void Append(const void* value, size_t size) {
        const auto* at = static_cast<const uint8_t*>(value);
        bytes_.insert(bytes_.end(), at, at + size);
    }
    std::vector<uint8_t> bytes_;
};

// A pixel is 64 units before and 65536 after, hence the factor 1024: 1.5 pixels go from 96 to
// 98304. The 64-bit product is range-checked here because Point narrows it to 32 bits.
bool ToFixed(const FT_Vector& v, FixedPoint& out) {
    // 26.6 to 16.16.
    out = {static_cast<int64_t>(v.x) * 1024, static_cast<int64_t>(v.y) * 1024};
    auto fits = [](int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; };
    return fits(out.x) && fits(out.y);
}

// One contour's points in walking order, ending with the start point again.
struct ContourItem {
    FixedPoint point;
    int tag;  // FT_CURVE_TAG_ON, _CONIC or _CUBIC
};

bool WriteContour(const FT_Outline& outline, int first, int last, ReplyAppender& reply) {
    std::vector<ContourItem> items;
    items.reserve(static_cast<size_t>(last - first + 2));
    for (int i = first; i <= last; ++i) {
        ContourItem item{{}, FT_CURVE_TAG(outline.tags[i])};
        if (!ToFixed(outline.points[i], item.point)) return false;
        items.push_back(item);
    }
    // An on-curve start leaves the list here, because the push below puts it back at the end; an
    // implied midpoint was not in the list, so the first and last points both stay as controls.
    FixedPoint start;
    if (items.front().tag == FT_CURVE_TAG_ON) {
        start = items.front().point;
        items.erase(items.begin());
    } else if (items.back().tag == FT_CURVE_TAG_ON) {
        start = items.back().point;
        items.pop_back();
    } else {
        start = {(items.front().point.x + items.back().point.x) / 2,
                 (items.front().point.y + items.back().point.y) / 2};
    }
    items.push_back({start, FT_CURVE_TAG_ON});

    const size_t header = reply.Size();
    reply.U32(0);
    reply.U32(kPolygonType);
    reply.Point(start);
    std::vector<FixedPoint> lines;
    std::vector<FixedPoint> controls;
    int controlTag = FT_CURVE_TAG_CONIC;
    for (size_t i = 0; i < items.size(); ++i) {
        const ContourItem& item = items[i];
        const bool closing = i + 1 == items.size();
        if (item.tag != FT_CURVE_TAG_ON) {
            reply.Curve(kCurveLines, lines);
            lines.clear();
            if (!controls.empty() && item.tag != controlTag) return false;
            controlTag = item.tag;
            controls.push_back(item.point);
            continue;
        }
        // With no controls pending, this point ends a line; the closing one is dropped, as the
        // polygon closes itself. For on-curve A, conic B, on-curve C the walk is B, C, A, giving
        // one quadratic record (B, C) and no line back to A.
        if (controls.empty()) {
            if (!closing) lines.push_back(item.point);
            continue;
        }
        if (controlTag == FT_CURVE_TAG_CUBIC && controls.size() != 2) return false;
        controls.push_back(item.point);
        reply.Curve(controlTag == FT_CURVE_TAG_CUBIC ? kCurveCubic : kCurveQuadratic, controls);
        controls.clear();
    }
    reply.Curve(kCurveLines, lines);
    reply.PatchU32(header, static_cast<uint32_t>(reply.Size() - header));
    return true;
}

}  // namespace

std::vector<uint8_t> WriteGlyphReply(const FT_Outline& outline) {
    ReplyAppender reply;
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        const int last = outline.contours[c];
        // Contour end indices must rise and stay inside the point array.
        if (last < first || last >= outline.n_points) return {};
        if (!WriteContour(outline, first, last, reply)) return {};
        first = last + 1;
    }
    return std::move(reply.Bytes());
}

}  // namespace glyphar
