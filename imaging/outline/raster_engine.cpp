/*
 * Renders an encoded outline within an integer box to 8-bit samples through FreeType. DoOutput
 * checks the box, has an EngineOutline decode the command bytes into point, tag and contour
 * arrays, and lends those arrays to FreeType, which calls WriteSpans back for each batch of
 * covered runs. Start must have succeeded first, and the fill rule set last applies. The samples
 * come from malloc and pass to the caller, who gives them back through FreeBitmap.
 */
#include "imaging/outline/raster_engine.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include FT_OUTLINE_H

#include "imaging/outline/engine_shape.h"
#include "imaging/outline/outline_stream.h"
#include "platform/core/byte_reader.h"

namespace glyphar {
namespace {

// The shape's points in FreeType's form: 26.6 units from the box's
// bottom-left corner, y up.
class EngineOutline {
public:
    EngineOutline(int32_t left, int32_t bottom) : left_(left), bottom_(bottom) {}

    bool Decode(std::span<const uint8_t> commands);

    // The result borrows this object's arrays, so it is valid only while the object lives and
    // gains no points. The casts to short fit because Add and CloseContour stop at 32767.
    FT_Outline View(bool evenOdd) {
        FT_Outline outline{};
        outline.n_points = static_cast<short>(points_.size());
        outline.n_contours = static_cast<short>(contours_.size());
        outline.points = points_.data();
        outline.tags = tags_.data();
        outline.contours = contours_.data();
        outline.flags = evenOdd ? FT_OUTLINE_EVEN_ODD_FILL : FT_OUTLINE_NONE;
        return outline;
    }

private:
    // With left 10 and bottom 20, the point (10.5, 18.25) is stored as (32, 112).
    bool Add(double x, double y, char tag) {
        if (points_.size() >= static_cast<size_t>(RasterEngine::kMaxPoints)) return false;
        // Downwards, as FreeType rounds the on-curve points it implies between
        // two conic controls: a glyph's explicit midpoints land where FreeType's
        // own rendering puts them.
        points_.push_back(
            {static_cast<FT_Pos>(std::floor((x - left_) * 64)), static_cast<FT_Pos>(std::floor((bottom_ - y) * 64))});
        tags_.push_back(tag);
        return true;
    }
    // FreeType wants the index of each contour's last point: contours of 4 and 3 points give 3 and
    // 6. A contour without points adds no entry, so the first MOVE passes through here harmlessly.
    bool CloseContour() {
        if (points_.size() == contourStart_) return true;
        if (contours_.size() >= static_cast<size_t>(RasterEngine::kMaxContours)) return false;
        contours_.push_back(static_cast<short>(points_.size() - 1));
        contourStart_ = points_.size();
        return true;
    }

    int32_t left_;
    int32_t bottom_;
    std::vector<FT_Vector> points_;
    std::vector<char> tags_;
    std::vector<short> contours_;
    // Index of the open contour's first point; equal to the point count while the contour is
    // empty.
    size_t contourStart_ = 0;
};

// Succeeds only on reaching END: a stream that runs out earlier or holds an unknown code fails.
bool EngineOutline::Decode(std::span<const uint8_t> commands) {
    core::ByteReader reader(commands);
    double x = 0, y = 0;
    for (;;) {
        uint8_t code;
        if (!reader.ReadU8(code)) return false;
        if (code == OUTLINE_END) return CloseContour();
        int pairs;
        switch (code) {
        case OUTLINE_MOVE:
        case OUTLINE_LINE: pairs = 1; break;
        case OUTLINE_QUAD: pairs = 2; break;
        case OUTLINE_CUBIC: pairs = 3; break;
        default: return false;
        }
        // The pad byte, and the segment count of a curve: FreeType flattens
        // curves by its own measure.
        if (!reader.Skip(pairs == 1 ? 1 : 3)) return false;
        // Back to the origin, so a MOVE's pair is absolute while later pairs are relative: MOVE
        // (5, 5) then LINE (2, 0) ends at (7, 5).
        if (code == OUTLINE_MOVE) {
            if (!CloseContour()) return false;
            x = y = 0;
        }
        for (int i = 0; i < pairs; ++i) {
            double dx, dy;
            if (!reader.ReadF64(dx) || !reader.ReadF64(dy)) return false;
            // Control points move the position too, so each pair counts from the pair before it,
            // not from the segment's start.
            x += dx;
            y += dy;
            const char tag = i + 1 == pairs         ? FT_CURVE_TAG_ON
                             : code == OUTLINE_QUAD ? FT_CURVE_TAG_CONIC
                                                    : FT_CURVE_TAG_CUBIC;
            if (!Add(x, y, tag)) return false;
        }
    }
}

// Coverage 255 becomes 0. The clip box keeps y and x inside the bitmap, so no bounds are tested
// here.
void WriteSpans(int y, int count, const FT_Span* spans, void* user) {
    const auto& bitmap = *static_cast<const EngineBitmap*>(user);
    uint8_t* row = bitmap.memory + static_cast<size_t>(y) * bitmap.width;
    for (int i = 0; i < count; ++i) std::memset(row + spans[i].x, 255 - spans[i].coverage, spans[i].len);
}

}  // namespace

bool RasterEngine::Start() {
    if (library_ != nullptr) return true;
    return FT_Init_FreeType(&library_) == 0;
}

bool RasterEngine::DoOutput(const int32_t box[4], std::span<const uint8_t> commands, EngineBitmap& out) {
    if (library_ == nullptr) return false;
    // In 64 bits, as the difference of two int32 edges can overflow 32.
    const int64_t width = int64_t{box[2]} - box[0];
    const int64_t height = int64_t{box[3]} - box[1];
    if (width > kMaxSide || height > kMaxSide || width < 0 || height < 0) return false;
    // The mask's y is the box's top edge negated, which the least int32 has not.
    if (box[1] == std::numeric_limits<int32_t>::min()) return false;
    EngineOutline shape(box[0], box[3]);
    // Decoded before the empty-box test, so a malformed stream fails even when there is nothing to
    // draw.
    if (!shape.Decode(commands)) return false;
    EngineBitmap bitmap{box[0], -box[1], static_cast<int32_t>(width), static_cast<int32_t>(height), nullptr, 0};
    if (width == 0 || height == 0) {
        out = bitmap;
        return true;
    }
    // Fits an int32: kMaxSide squared is 268435456.
    bitmap.length = bitmap.width * bitmap.height;
    bitmap.memory = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bitmap.length)));
    if (bitmap.memory == nullptr) return false;
    // FreeType reports only covered runs, so the background must hold the value for no coverage
    // beforehand.
    std::memset(bitmap.memory, 255, static_cast<size_t>(bitmap.length));

    // FreeType hands the spans over with y counted from the bottom, so they
    // land in bottom-up rows, each sample written as 255 minus its coverage.
    FT_Outline outline = shape.View(evenOdd_);
    FT_Raster_Params params{};
    params.source = &outline;
    // DIRECT sends the output to gray_spans instead of a target bitmap, and CLIP makes FreeType
    // obey clip_box; without CLIP, shapes larger than the box would write outside the samples.
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = WriteSpans;
    params.user = &bitmap;
    params.clip_box = {0, 0, bitmap.width, bitmap.height};
    if (FT_Outline_Render(library_, &outline, &params) != 0) {
        std::free(bitmap.memory);
        return false;
    }
    out = bitmap;
    return true;
}

void RasterEngine::FreeBitmap(uint8_t* memory) { std::free(memory); }

// Clearing the pointer makes a second End, such as the destructor's, do nothing, and lets Start
// initialise again.
void RasterEngine::End() {
    if (library_ != nullptr) FT_Done_FreeType(library_);
    library_ = nullptr;
}

}  // namespace glyphar
