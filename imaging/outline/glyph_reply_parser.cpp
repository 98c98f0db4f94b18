/*
 * Replays a reply as builder calls: a polygon's start point becomes a MoveTo, and ParseCurve turns
 * its curve records into LineTo, QuadTo or CubicTo calls. The outer reader steps from header to
 * header, while a second reader sees just one polygon's records, so a wrong point count cannot
 * pull in bytes of the next polygon. Nothing is rolled back: what was emitted before a malformed
 * part stays in the builder.
 */
#include "imaging/outline/glyph_reply_parser.h"

#include <vector>

#include "platform/core/byte_reader.h"

namespace glyphar {
namespace {

constexpr uint32_t kPolygonHeaderBytes = 16;

struct ReplyPoint {
    float x;
    float y;
};

bool ReadReplyPoint(core::ByteReader& reader, ReplyPoint& out) {
    int32_t x, y;
    if (!reader.ReadI32(x) || !reader.ReadI32(y)) return false;
    constexpr float kUnit = 1.0f / 65536;
    out = {static_cast<float>(x) * kUnit, -(static_cast<float>(y) * kUnit)};
    return true;
}

// One curve record of n points; false when it runs past the polygon.
bool ParseCurve(core::ByteReader& polygon, CGOutline& builder) {
    uint16_t type, count;
    if (!polygon.ReadU16(type) || !polygon.ReadU16(count)) return false;
    // Covers all the points at once, so the reads below cannot fail and their results can go
    // unchecked.
    if (polygon.Remaining() < 8u * count) return false;
    if (type != 1 && type != 2 && type != 3) return polygon.Skip(8u * count);
    std::vector<ReplyPoint> points(count);
    for (ReplyPoint& p : points) ReadReplyPoint(polygon, p);
    if (type == 1) {
        for (const ReplyPoint& p : points) builder.LineTo(p.x, p.y);
    } else if (type == 2) {
        // Points c1, c2, e give two curves: c1 to the midpoint of c1 and c2, then c2 to e.
        for (size_t i = 1; i < points.size(); ++i) {
            const ReplyPoint& c = points[i - 1];
            const ReplyPoint end =
                i + 1 == points.size() ? points[i] : ReplyPoint{(c.x + points[i].x) / 2, (c.y + points[i].y) / 2};
            builder.QuadTo(c.x, c.y, end.x, end.y);
        }
    } else {
        // Leftover points that do not make a full three are dropped.
        for (size_t i = 0; i + 2 < points.size(); i += 3) {
            builder.CubicTo(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, points[i + 2].x,
                            points[i + 2].y);
        }
    }
    return true;
}

}  // namespace

void ParseGlyphReply(std::span<const uint8_t> reply, CGOutline& builder) {
    core::ByteReader reader(reply);
    while (reader.Remaining() >= kPolygonHeaderBytes) {
        const size_t polygonStart = reader.Position();
        uint32_t polygonBytes, type;
        ReplyPoint start;
        reader.ReadU32(polygonBytes);
        reader.ReadU32(type);
        ReadReplyPoint(reader, start);
        if (polygonBytes < kPolygonHeaderBytes || polygonBytes > reply.size() - polygonStart) return;
        builder.MoveTo(start.x, start.y);
        core::ByteReader polygon(reply.subspan(reader.Position(), polygonBytes - kPolygonHeaderBytes));
        while (polygon.Remaining() > 0) {
            if (!ParseCurve(polygon, builder)) return;
        }
        reader.Seek(polygonStart + polygonBytes);
    }
}

}  // namespace glyphar
