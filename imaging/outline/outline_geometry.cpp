/*
 * Edits and measures a stream through OutlineReader walks. RewritePoints changes coordinates in
 * place and leaves tags and length alone, so the walk that drives it stays valid; TransformOutline
 * and MoveOutline then update the header's box, which StoredBox returns without a walk. SampledBox
 * and StandardBox compute boxes and write nothing, and DuplicateOutline copies the bytes whole.
 */
#include "imaging/outline/outline_geometry.h"

#include <cstring>

#include "imaging/outline/outline_reader.h"

namespace glyphar {
namespace {

// Calls change(x, y) on the first point and every record point, storing what
// it leaves; false when the stream has no first point.
template <class Change>
bool RewritePoints(void* stream, Change change) {
    auto* bytes = static_cast<uint8_t*>(stream);
    OutlineReader reader(stream);
    if (!reader.HasFirstPoint()) return false;
    auto rewrite = [&](uint8_t* at) {
        float x = LoadFloat(at);
        float y = LoadFloat(at + 4);
        change(x, y);
        StoreFloat(at, x);
        StoreFloat(at + 4, y);
    };
    rewrite(bytes + kFirstPointOffset);
    OutlineRecord record;
    while (reader.Next(record)) {
        // Skips the 4-byte tag, then 8 bytes per point: the second point of a record at offset 32
        // lies at 32 + 4 + 8 = 44.
        for (int i = 0; i < record.count; ++i) rewrite(bytes + reader.RecordOffset() + 4 + 8 * i);
    }
    return true;
}

void StoreBox(void* stream, const OutlineBox& box) {
    std::memcpy(static_cast<uint8_t*>(stream) + kHeaderBoxOffset, &box, sizeof box);
}

OutlinePoint Apply(const OutlineMatrix& m, float x, float y) {
    return {m.m11 * x + m.m21 * y + m.dx, m.m12 * x + m.m22 * y + m.dy};
}

}  // namespace

void TransformOutline(const OutlineMatrix& matrix, void* stream) {
    if (!RewritePoints(stream, [&](float& x, float& y) {
            const OutlinePoint p = Apply(matrix, x, y);
            x = p.x;
            y = p.y;
        })) {
        return;
    }
    // A rotated box is no longer axis-parallel, so the box is taken afresh from the points.
    StoreBox(stream, ControlBox(OutlineReader(stream)));
}

void MoveOutline(void* stream, float dx, float dy) {
    if (!RewritePoints(stream, [&](float& x, float& y) {
            x += dx;
            y += dy;
        })) {
        return;
    }
    // A move shifts the box along with the points, so no second walk is needed.
    OutlineBox box = StoredBox(stream);
    box.minX += dx;
    box.maxX += dx;
    box.minY += dy;
    box.maxY += dy;
    StoreBox(stream, box);
}

OutlineBox StoredBox(const void* stream) {
    // The box fills bytes 8 to 23, so a set length below 24 does not hold it.
    if (OutlineReader::LimitOf(stream) < kFirstPointOffset) return {0, 0, 0, 0};
    OutlineBox box;
    std::memcpy(&box, static_cast<const uint8_t*>(stream) + kHeaderBoxOffset, sizeof box);
    return box;
}

OutlineBox SampledBox(const void* stream) {
    OutlineReader reader(stream);
    if (!reader.HasFirstPoint()) return {0, 0, 0, 0};
    OutlinePoint current = reader.FirstPoint();
    BoxBuilder box(current);
    OutlineRecord record;
    while (reader.Next(record)) {
        const OutlinePoint* p = record.points;
        if (record.tag == OUTLINE_CUBIC) {
            for (int i = 0; i <= 16; ++i) {
                const float t = static_cast<float>(i) / 16;
                const float s = 1 - t;
                // Weights of the start, both controls and the end; at t = 1/2 they are 1/8, 3/8,
                // 3/8, 1/8.
                const float a = s * s * s, b = 3 * t * s * s, c = 3 * t * t * s, d = t * t * t;
                box.Add({a * current.x + b * p[0].x + c * p[1].x + d * p[2].x,
                         a * current.y + b * p[0].y + c * p[1].y + d * p[2].y});
            }
        } else if (record.tag == OUTLINE_QUAD) {
            for (int i = 0; i <= 16; ++i) {
                const float t = static_cast<float>(i) / 16;
                const float s = 1 - t;
                const float a = s * s, b = 2 * t * s, c = t * t;
                box.Add({a * current.x + b * p[0].x + c * p[1].x, a * current.y + b * p[0].y + c * p[1].y});
            }
        } else {
            box.Add(p[0]);
        }
        // A record holds no start point, so its last point is kept as the start of the next curve.
        current = p[record.count - 1];
    }
    return box.Box();
}

OutlineBox StandardBox(const OutlineMatrix& matrix) {
    // Maps the corners of the square from -1 to 1: with m11 = 2, m21 = 0 and dx = 5, x runs from 3
    // to 7.
    BoxBuilder box(Apply(matrix, -1, -1));
    box.Add(Apply(matrix, 1, -1));
    box.Add(Apply(matrix, 1, 1));
    box.Add(Apply(matrix, -1, 1));
    return box.Box();
}

void* DuplicateOutline(const void* stream, OutlineAllocFn alloc) {
    if (stream == nullptr) return nullptr;
    // The copy reads as many bytes as the header states, so the stream must hold them.
    const uint32_t length = LoadWord(static_cast<const uint8_t*>(stream) + kHeaderLengthOffset);
    if (length == 0) return nullptr;
    void* copy = alloc(length);
    if (copy != nullptr) std::memcpy(copy, stream, length);
    return copy;
}

}  // namespace glyphar
