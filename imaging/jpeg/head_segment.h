// The application segment (APP15) that a head carries after its SOI: an
// identifier, then the width, height and component count of the images the
// tables are for. Written into a tables-only stream and found again in raw
// stream bytes, since libjpeg drops saved markers of a tables-only stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace imvex {

struct HeadInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t components = 0;
};

// Marker, length and data.
inline constexpr size_t kHeadSegmentSize = 2 + 2 + 6 + 4 + 4 + 1;

// Puts the segment right after the SOI of the `size`-byte stream at `stream`,
// moving the rest up; false, nothing changed, when the stream does not start
// with SOI or the result would pass `capacity`.
bool InsertHeadSegment(uint8_t* stream, size_t& size, size_t capacity, const HeadInfo& info);

// The segment among the stream's markers before its first scan, if any.
std::optional<HeadInfo> FindHeadSegment(const uint8_t* stream, size_t size);

}  // namespace imvex
