/*
 * Translates an outline stream into the engine's packed shape format in two passes.
 * EngineShapeSize walks the records to count bytes, and the caller then passes a buffer of that
 * size to WriteEngineShape for the same outline. The writer emits the commands first while
 * gathering the box, and fills in the box at the front last.
 */
#include "imaging/outline/engine_shape.h"

#include <cmath>
#include <cstring>

#include "imaging/outline/outline_reader.h"
#include "imaging/outline/point_math.h"

namespace glyphar {
namespace {

// Appends without checking bounds, so the span has to be as large as EngineShapeSize reports for
// that outline.
class ShapeAppender {
public:
    explicit ShapeAppender(std::span<uint8_t> shape) : at_(shape.data() + kShapeBoxBytes) {}

    void Command(uint8_t code) {
        *at_++ = code;
        // Each code but the end code is followed by a zero byte, which makes a move 2 + 16 = 18
        // bytes.
        if (code != OUTLINE_END) *at_++ = 0;
    }
    void Segments(uint16_t count) { Put(&count, 2); }
    void Pair(double x, double y) {
        Put(&x, 8);
        Put(&y, 8);
    }

private:
    void Put(const void* value, size_t size) {
        // Commands of 18 bytes leave the doubles unaligned, hence memcpy.
        std::memcpy(at_, value, size);
        at_ += size;
    }
    uint8_t* at_;
};

// These sizes must match what WriteEngineShape emits: a quadratic is 2 + 2 + 4 * 8 = 36 bytes, a
// cubic 2 + 2 + 6 * 8 = 52.
size_t CommandBytes(uint32_t tag) {
    switch (tag) {
    case OUTLINE_MOVE: return kMoveCommandBytes;
    case OUTLINE_LINE: return kLineCommandBytes;
    case OUTLINE_QUAD: return kQuadCommandBytes;
    default: return kCubicCommandBytes;
    }
}

}  // namespace

size_t EngineShapeSize(const void* outline) {
    OutlineReader reader(outline);
    if (!reader.HasFirstPoint()) return 0;
    size_t size = kShapeBoxBytes + kMoveCommandBytes + 1;
    OutlineRecord record;
    while (reader.Next(record)) size += CommandBytes(record.tag);
    return size;
}

// On false the buffer may already hold part of the commands, and its contents are not to be used.
bool WriteEngineShape(const void* outline, std::span<uint8_t> shape) {
    OutlineReader reader(outline);
    if (!reader.HasFirstPoint()) return false;
    OutlinePoint current = reader.FirstPoint();
    if (!IsFinite(current)) return false;
    BoxBuilder box(current);
    ShapeAppender out(shape);
    out.Command(OUTLINE_MOVE);
    out.Pair(current.x, current.y);
    OutlineRecord record;
    while (reader.Next(record)) {
        const OutlinePoint* p = record.points;
        for (int i = 0; i < record.count; ++i) {
            if (!IsFinite(p[i])) return false;
            box.Add(p[i]);
        }
        out.Command(static_cast<uint8_t>(record.tag));
        if (record.tag == OUTLINE_MOVE) {
            out.Pair(p[0].x, p[0].y);
        } else if (record.tag == OUTLINE_LINE) {
            out.Pair(double(p[0].x) - current.x, double(p[0].y) - current.y);
        } else if (record.tag == OUTLINE_QUAD) {
            out.Segments(static_cast<uint16_t>(QuadSegmentCount(current, p[0], p[1])));
            out.Pair(double(p[0].x) - current.x, double(p[0].y) - current.y);
            // Each pair is relative to the point before it, control points included: from x = 10
            // with control 14 and end 12, the steps are 4 and -2. Subtracting as doubles avoids
            // rounding the difference to float.
            out.Pair(double(p[1].x) - p[0].x, double(p[1].y) - p[0].y);
        } else {
            out.Segments(kCubicSegments);
            out.Pair(double(p[0].x) - current.x, double(p[0].y) - current.y);
            out.Pair(double(p[1].x) - p[0].x, double(p[1].y) - p[0].y);
            out.Pair(double(p[2].x) - p[1].x, double(p[2].y) - p[1].y);
        }
        current = p[record.count - 1];
    }
    out.Command(OUTLINE_END);

    const OutlineBox& b = box.Box();
    const double edges[] = {std::floor(b.minX), std::floor(b.minY), std::ceil(b.maxX), std::ceil(b.maxY)};
    for (size_t i = 0; i < 4; ++i) {
        // Converting an out-of-range double to int32_t is undefined, so the limits are tested
        // first. Edges of -0.5 and 10.2 become -1 and 11.
        if (edges[i] < INT32_MIN || edges[i] > INT32_MAX) return false;
        const int32_t edge = static_cast<int32_t>(edges[i]);
        std::memcpy(shape.data() + 4 * i, &edge, 4);
    }
    return true;
}

}  // namespace glyphar
