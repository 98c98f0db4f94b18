// Effects on one-byte masks: the growing blur, the 1-2-1 smoothing and the
// level stretch.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "imaging/bitmap/bitmap_record.h"
#include "imaging/bitmap/pixel_format.h"
#include "imaging/bitmap/pixmora.h"
#include "imaging/bitmap/separable_blur.h"

namespace {

constexpr int32_t kMaxBlurRadius = 128;
constexpr int32_t kThickH = 0x48, kThickV = 0x56, kThickHV = 0x4856;

bool IsMaskWithPixels(const HCBITMAP* b) {
    return b != nullptr && b->pixels != nullptr && b->width >= 1 && b->height >= 1 && b->format == ALPH &&
           b->bits == 8;
}

// The 1-2-1 smoothing of one line of n values read through at(i) (n > 2).
template <typename At>
int32_t SmoothedAt(At at, int32_t i, int32_t n) {
    if (i == 0)
        return (at(0) + at(1)) >> 1;
    if (i == n - 1)
        return (at(n - 2) + at(n - 1)) >> 1;
    return (at(i - 1) + 2 * at(i) + at(i + 1)) >> 2;
}

} // namespace

extern "C" {

void _bitmap_blur(HCBITMAP* b, int32_t radius, float strength) {
    // Only masks have a defined blur; a NaN gain does nothing.
    if (radius < 1 || !IsMaskWithPixels(b) || std::isnan(strength))
        return;
    const int32_t r = std::min(radius, kMaxBlurRadius);
    pixmora::SeparableBlur blur(2 * r + 1, strength);
    if (!blur.Stage(*b))
        return;
    // The result takes over the source's block once the source is staged:
    // its pages are already the process's, where a fresh block of this size
    // would be faulted in page by page.
    HCBITMAP next;
    if (pixmora::CreateInBlockOf(&next, b->pixels, b->format, b->x - static_cast<float>(r),
                                 b->y - static_cast<float>(r), b->width + 2 * r, b->height + 2 * r) != 1)
        return; // keeps the old pixels
    if (!blur.Finish(next)) {
        b->pixels = next.pixels; // the old pixels, over their new block
        blur.Unstage(*b);
        return;
    }
    next.depth = b->depth;
    *b = next;
}

void _bitmap_thick(HCBITMAP* b, int32_t /*ignored*/, int32_t mode) {
    if (!IsMaskWithPixels(b))
        return;
    const int32_t w = b->width, h = b->height;
    const bool rows = mode == kThickH && w > 2, columns = mode == kThickV && h > 2;
    const bool both = mode == kThickHV && w >= 3 && h > 2;
    if (!rows && !columns && !both)
        return;
    std::vector<int32_t> p;
    try {
        p.resize(static_cast<size_t>(w) * h);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            p[static_cast<size_t>(y) * w + x] = b->pixels[static_cast<ptrdiff_t>(y) * b->pitch + x];
    const auto at = [&](int32_t x, int32_t y) { return p[static_cast<size_t>(y) * w + x]; };
    // 1 2 1 across row y at column x (inner columns only).
    const auto row121 = [&](int32_t x, int32_t y) { return at(x - 1, y) + 2 * at(x, y) + at(x + 1, y); };
    const auto col121 = [&](int32_t x, int32_t y) { return at(x, y - 1) + 2 * at(x, y) + at(x, y + 1); };
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            int32_t v;
            if (rows) {
                v = SmoothedAt([&](int32_t i) { return at(i, y); }, x, w);
            } else if (columns) {
                v = SmoothedAt([&](int32_t i) { return at(x, i); }, y, h);
            } else {
                const bool edgeX = x == 0 || x == w - 1, edgeY = y == 0 || y == h - 1;
                const int32_t inX = x == 0 ? 1 : w - 2, inY = y == 0 ? 1 : h - 2;
                if (!edgeX && !edgeY)
                    v = (row121(x, y - 1) + 2 * row121(x, y) + row121(x, y + 1)) >> 4;
                else if (edgeX && edgeY)
                    v = (at(x, y) + at(inX, y) + at(x, inY) + at(inX, inY)) >> 2;
                else if (edgeY)
                    v = (row121(x, y) + row121(x, inY)) >> 3;
                else
                    v = (col121(x, y) + col121(inX, y)) >> 3;
            }
            b->pixels[static_cast<ptrdiff_t>(y) * b->pitch + x] = static_cast<uint8_t>(v);
        }
    }
}

void _bitmap_expend(HCBITMAP* b, int32_t level, int32_t invert) {
    if (b == nullptr || b->pixels == nullptr || b->width < 1 || b->height < 1 ||
        pixmora::BytesPerPixel(b->format, b->bits) != 1)
        return;
    std::array<uint8_t, 256> table;
    if (level >= 1) {
        const int32_t t = 255 - std::min(level, 255);
        for (int32_t v = 0; v < 256; ++v) {
            const int32_t stretched = v < t ? v * 255 / t : 255;
            table[v] = static_cast<uint8_t>(invert != 0 ? 255 - stretched : stretched);
        }
    } else if (invert != 0) {
        for (int32_t v = 0; v < 256; ++v)
            table[v] = static_cast<uint8_t>(255 - v);
    } else {
        return;
    }
    for (int32_t y = 0; y < b->height; ++y) {
        uint8_t* row = b->pixels + static_cast<ptrdiff_t>(y) * b->pitch;
        for (int32_t x = 0; x < b->width; ++x)
            row[x] = table[row[x]];
    }
}

} // extern "C"
