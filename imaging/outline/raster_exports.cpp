// The raster exports, over the library's one raster engine.
#include <new>

#include "imaging/outline/glyphar.h"
#include "imaging/outline/raster_engine_holder.h"

extern "C" {

int32_t _raster_nor(const void* outline, HCBITMAP* out) {
    try {
        return glyphar::RasterEngineHolder::Instance().Rasterise(outline, 0, out);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int32_t _raster_nzw(const void* outline, HCBITMAP* out) {
    try {
        return glyphar::RasterEngineHolder::Instance().Rasterise(outline, 1, out);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

}  // extern "C"
