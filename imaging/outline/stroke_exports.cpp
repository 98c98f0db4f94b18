// The stroking exports: one walk over the input into one builder.
#include <new>

#include "imaging/outline/border_stroker.h"
#include "imaging/outline/builder_scope.h"
#include "imaging/outline/edge_extruder.h"
#include "imaging/outline/glyphar.h"
#include "imaging/outline/line_border_stroker.h"
#include "imaging/outline/stroke_walk.h"
#include "platform/core/call_guard.h"

namespace {

// Runs one stroker (made by makeStroker from the builder) over the outline;
// null for a missing argument or a point that is not finite.
template <class MakeStroker>
void* StrokeOutline(const void* outline, OutlineAllocFn alloc, OutlineFreeFn release, bool closing,
                    MakeStroker makeStroker) {
    if (outline == nullptr || alloc == nullptr || release == nullptr) return nullptr;
    return core::GuardedCallOn<std::bad_alloc, core::Uncaught::PassOn>(static_cast<void*>(nullptr), [&]() -> void* {
        if (!glyphar::AllPointsFinite(outline)) return nullptr;
        glyphar::BuilderScope scope(alloc, release);
        auto stroker = makeStroker(scope.Builder());
        glyphar::WalkContours(outline, closing, stroker);
        return scope.Builder().Finish();
    });
}

}  // namespace

extern "C" {

void* _border(const void* outline, float halfWidth, float sideFactor, OutlineAllocFn alloc, OutlineFreeFn release) {
    return StrokeOutline(outline, alloc, release, true,
                         [&](CGOutline& builder) { return glyphar::BorderStroker(builder, halfWidth, sideFactor); });
}

void* _lineborder(const void* outline, float halfWidth, float sideFactor, int32_t roundCaps, OutlineAllocFn alloc,
                  OutlineFreeFn release) {
    return StrokeOutline(outline, alloc, release, false, [&](CGOutline& builder) {
        return glyphar::LineBorderStroker(builder, halfWidth, sideFactor, roundCaps != 0);
    });
}

void* _edge(const void* outline, float vx, float vy, OutlineAllocFn alloc, OutlineFreeFn release) {
    return StrokeOutline(outline, alloc, release, true, [&](CGOutline& builder) {
        return glyphar::EdgeExtruder(builder, {vx, vy});
    });
}

}  // extern "C"
