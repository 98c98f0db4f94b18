// The scan converter behind the raster exports: decodes an engine shape
// (see engine_shape.h) into a FreeType outline and renders it with
// FreeType's anti-aliasing rasteriser. Its bitmap has the box's size, rows
// bottom-up, one sample per pixel of 255 minus the coverage; x and -y are
// the mask's left and top. Not thread-safe: RasterEngineHolder serialises it.
// Curves are flattened by FreeType, so a quadratic's segment count is unused.
#pragma once

#include <cstdint>
#include <span>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace glyphar {

struct EngineBitmap {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    uint8_t* memory;  // null when nothing was drawn
    int32_t length;   // bytes of the samples
};

class RasterEngine {
public:
    // FreeType takes at most this many points and contours per outline.
    static constexpr int32_t kMaxPoints = 32767;
    static constexpr int32_t kMaxContours = 32767;
    static constexpr int32_t kMaxSide = 16384;

    RasterEngine() = default;
    ~RasterEngine() { End(); }
    RasterEngine(const RasterEngine&) = delete;
    RasterEngine& operator=(const RasterEngine&) = delete;

    bool Start();
    // 0: even-odd; any other value: non-zero winding.
    void SetFillRule(int rule) { evenOdd_ = rule == 0; }
    // False, out untouched, for a shape beyond the limits or that cannot be
    // decoded; true with a null memory for an empty box.
    bool DoOutput(const int32_t box[4], std::span<const uint8_t> commands, EngineBitmap& out);
    void FreeBitmap(uint8_t* memory);
    void End();

private:
    FT_Library library_ = nullptr;
    bool evenOdd_ = false;
};

}  // namespace glyphar
