// The one raster engine of the library, with its shared shape buffer, behind
// one lock: the engine's start (lazy, tried once; a failed start makes every
// later call fail), the shape conversion and every engine output, the
// fill-rule switch included, run under it. Copying into the mask and
// releasing the engine bitmap run after it. The engine ends at static
// destruction.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "imaging/bitmap/pixmora.h"
#include "imaging/outline/raster_engine.h"

namespace glyphar {

class RasterEngineHolder {
public:
    static constexpr size_t kShapeGrowth = 4096;

    static RasterEngineHolder& Instance();

    // Rule 0 even-odd, 1 non-zero winding: 1 with a new ALPH mask in out, or
    // 0 with out untouched.
    int32_t Rasterise(const void* outline, int rule, HCBITMAP* out);

    // Bytes in the shape buffer (a multiple of kShapeGrowth).
    size_t ShapeCapacity();

private:
    RasterEngineHolder() = default;
    // Under the lock: the shape in the buffer, then the engine's bitmap.
    bool Output(const void* outline, int rule, EngineBitmap& bitmap);

    std::mutex holderLock_;
    RasterEngine engine_;
    bool started_ = false;
    bool startAttempted_ = false;
    std::vector<uint8_t> shapeBuffer_;
};

}  // namespace glyphar
