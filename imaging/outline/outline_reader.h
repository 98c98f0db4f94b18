// A bounded walk over an outline stream: the first point, then record by
// record until a tag that is none of MOVE, LINE, CUBIC and QUAD. It never
// reads past its limit: the header's total length when that is set, else
// the caller's bound (a stream still being built carries length 0 and ends
// with the END tag that CGOutline::Terminate writes). Header-inline, so the
// builder in the public header can use it too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/outline/outline_stream.h"

namespace glyphar {

struct OutlinePoint {
    float x = 0;
    float y = 0;
};

struct OutlineRecord {
    uint32_t tag = 0;  // the stopping tag, or 0 at the limit, once Next fails
    int count = 0;     // points after the tag
    OutlinePoint points[3];
};

class OutlineReader {
public:
    // The bytes a walk of `stream` may read: its stored length, or `bound`
    // while the length field is still 0.
    static size_t LimitOf(const void* stream, size_t bound = SIZE_MAX) {
        if (stream == nullptr) return 0;
        const uint32_t length = LoadWord(static_cast<const uint8_t*>(stream) + kHeaderLengthOffset);
        return length != 0 ? length : bound;
    }

    OutlineReader(const void* stream, size_t limit)
        : bytes_(static_cast<const uint8_t*>(stream)), limit_(stream == nullptr ? 0 : limit) {}
    explicit OutlineReader(const void* stream) : OutlineReader(stream, LimitOf(stream)) {}

    bool HasFirstPoint() const { return limit_ >= kRecordsOffset; }
    OutlinePoint FirstPoint() const {
        return {LoadFloat(bytes_ + kFirstPointOffset), LoadFloat(bytes_ + kFirstPointOffset + 4)};
    }

    // Byte offset of the record Next returned last.
    size_t RecordOffset() const { return recordOffset_; }

    bool Next(OutlineRecord& record) {
        record.count = 0;
        record.tag = 0;
        if (!HasFirstPoint() || limit_ - offset_ < 4) return false;
        record.tag = LoadWord(bytes_ + offset_);
        const int count = PointsOfTag(record.tag);
        if (count == 0) return false;
        const size_t size = 4 + 8 * static_cast<size_t>(count);
        if (limit_ - offset_ < size) {
            record.tag = 0;
            return false;
        }
        for (int i = 0; i < count; ++i) {
            record.points[i] = {LoadFloat(bytes_ + offset_ + 4 + 8 * i), LoadFloat(bytes_ + offset_ + 8 + 8 * i)};
        }
        record.count = count;
        recordOffset_ = offset_;
        offset_ += size;
        return true;
    }

private:
    const uint8_t* bytes_;
    size_t limit_;
    size_t offset_ = kRecordsOffset;
    size_t recordOffset_ = kRecordsOffset;
};

// Grows from its first point to hold every point added.
class BoxBuilder {
public:
    explicit BoxBuilder(OutlinePoint first) : box_{first.x, first.y, first.x, first.y} {}
    void Add(OutlinePoint p) {
        if (p.x < box_.minX) box_.minX = p.x;
        if (p.y < box_.minY) box_.minY = p.y;
        if (p.x > box_.maxX) box_.maxX = p.x;
        if (p.y > box_.maxY) box_.maxY = p.y;
    }
    const OutlineBox& Box() const { return box_; }

private:
    OutlineBox box_;
};

// The box of the first point and every record point, control points
// included; all zero when the walk has no first point.
inline OutlineBox ControlBox(OutlineReader reader) {
    if (!reader.HasFirstPoint()) return {0, 0, 0, 0};
    BoxBuilder box(reader.FirstPoint());
    OutlineRecord record;
    while (reader.Next(record)) {
        for (int i = 0; i < record.count; ++i) box.Add(record.points[i]);
    }
    return box.Box();
}

}  // namespace glyphar
