// The raster exports, over the library's one raster engine.
#include <new>

#include "imaging/outline/glyphar.h"
#include "imaging/outline/raster_engine_holder.h"
#include "platform/core/call_guard.h"

extern "C" {

// Rule 0 selects even-odd filling. The guard's fallback for std::bad_alloc is 0, the same value
// Rasterise gives when it makes no mask.
int32_t _raster_nor(const void* outline, HCBITMAP* out) {
    return core::GuardedCallOn<std::bad_alloc, core::Uncaught::PassOn>(0, [&] {
        return glyphar::RasterEngineHolder::Instance().Rasterise(outline, 0, out);
    });
}

// Rule 1 draws with the engine's resting fill rule, so no switch takes place.
int32_t _raster_nzw(const void* outline, HCBITMAP* out) {
    return core::GuardedCallOn<std::bad_alloc, core::Uncaught::PassOn>(0, [&] {
        return glyphar::RasterEngineHolder::Instance().Rasterise(outline, 1, out);
    });
}

}  // extern "C"
