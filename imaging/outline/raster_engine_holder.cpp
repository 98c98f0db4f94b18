/*
 * Makes a coverage mask from an outline in two stages. Output encodes the outline into the shared
 * buffer as a box followed by commands and has the engine draw it; Rasterise then copies the rows
 * into a newly allocated mask. The engine bitmap belongs to the one call that drew it, which is
 * why the second stage needs no lock.
 */
#include "imaging/outline/raster_engine_holder.h"

#include <cstring>
#include <new>

#include "imaging/outline/coverage_rows.h"
#include "imaging/outline/engine_shape.h"

namespace glyphar {

RasterEngineHolder& RasterEngineHolder::Instance() {
    static RasterEngineHolder holder;
    return holder;
}

size_t RasterEngineHolder::ShapeCapacity() {
    std::lock_guard<std::mutex> hold(holderLock_);
    return shapeBuffer_.size();
}

bool RasterEngineHolder::Output(const void* outline, int rule, EngineBitmap& bitmap) {
    std::lock_guard<std::mutex> hold(holderLock_);
    if (!startAttempted_) {
        startAttempted_ = true;
        started_ = engine_.Start();
    }
    if (!started_ || outline == nullptr) return false;
    const size_t size = EngineShapeSize(outline);
    if (size == 0) return false;
    if (size > shapeBuffer_.size()) {
        // Frees the old block before the larger one is requested, so the two never coexist. If the
        // allocation fails, the buffer stays empty and the next call tries again.
        std::vector<uint8_t>().swap(shapeBuffer_);
        try {
            // Rounds up to whole steps: 5000 bytes give 8192.
            shapeBuffer_.resize((size + kShapeGrowth - 1) / kShapeGrowth * kShapeGrowth);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    // Only this shape's bytes, as the buffer may be longer from an earlier outline.
    const std::span<uint8_t> shape(shapeBuffer_.data(), size);
    if (!WriteEngineShape(outline, shape)) return false;
    int32_t box[4];
    std::memcpy(box, shape.data(), sizeof box);
    const std::span<const uint8_t> commands = shape.subspan(kShapeBoxBytes);
    if (rule == 0) {
        engine_.SetFillRule(0);
        const bool drawn = engine_.DoOutput(box, commands, bitmap);
        // The engine rests at non-zero winding between calls; the path for other rules relies on
        // that and sets nothing.
        engine_.SetFillRule(1);
        return drawn;
    }
    return engine_.DoOutput(box, commands, bitmap);
}

int32_t RasterEngineHolder::Rasterise(const void* outline, int rule, HCBITMAP* out) {
    EngineBitmap bitmap{};
    // An empty box draws successfully but has null memory, so it also ends as 0, with nothing to
    // free.
    if (out == nullptr || !Output(outline, rule, bitmap) || bitmap.memory == nullptr) return 0;
    const int32_t pitch = _bitmap_pitch(bitmap.width, ALPH, 8);
    auto* pixels =
        static_cast<uint8_t*>(_bitmap_alloc(static_cast<uint32_t>(pitch) * static_cast<uint32_t>(bitmap.height)));
    if (pixels == nullptr) {
        engine_.FreeBitmap(bitmap.memory);
        return 0;
    }
    CopyCoverageRows(bitmap, pixels, pitch);
    engine_.FreeBitmap(bitmap.memory);
    *out = HCBITMAP{bitmap.width, bitmap.height, ALPH, 8, pitch, pixels, float(bitmap.x), float(-bitmap.y), 0};
    return 1;
}

}  // namespace glyphar
