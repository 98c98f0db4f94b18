// The bitmap library's interface (libPixmora.so): positioned bitmap records,
// their allocator, and the operations that combine, scale, blur, layer, load,
// save and fill them. Plain C functions, callable from any thread; only the
// allocator locks, so one bitmap must not be written by two threads at once.
// Failure is reported by 0, null or an unchanged record, never by a message.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/export.h"

// A four-character code: the first character is the most significant byte.
constexpr uint32_t PixmoraCode(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(d));
}

// Pixel formats. A format of 64 or less is a plain bit count per pixel.
inline constexpr uint32_t ALPH = PixmoraCode('A', 'L', 'P', 'H'); // 1 byte: coverage or alpha
inline constexpr uint32_t IMGE = PixmoraCode('I', 'M', 'G', 'E'); // B, G, R, A, straight colour
inline constexpr uint32_t PREI = PixmoraCode('P', 'R', 'E', 'I'); // 4 bytes, sized and copied only
inline constexpr uint32_t SOLI = PixmoraCode('S', 'O', 'L', 'I'); // 4 bytes, sized and copied only

// One bitmap: a block of rows from the library's heap, placed in a shared
// floating-point plane at (x, y). Copying the record copies the pointer; the
// holder of the record frees the block with _bitmap_free(pixels).
struct HCBITMAP {
    int32_t width;   // pixels per row, >= 1 in a valid record
    int32_t height;  // rows, >= 1 in a valid record
    uint32_t format; // a format code above, or a bit count 1..64
    int32_t bits;    // bits per component, 8 from _bitmap_create
    int32_t pitch;   // bytes from one row to the next, a multiple of 64
    uint8_t* pixels; // row 0 (the top row), 64-byte aligned
    float x;         // left edge in the placement plane
    float y;         // top edge in the placement plane
    int32_t depth;   // stacking key of the layered list, 0 at creation
};
static_assert(sizeof(HCBITMAP) == 48);
static_assert(offsetof(HCBITMAP, pitch) == 16);
static_assert(offsetof(HCBITMAP, pixels) == 24);
static_assert(offsetof(HCBITMAP, x) == 32);
static_assert(offsetof(HCBITMAP, y) == 36);
static_assert(offsetof(HCBITMAP, depth) == 40);

// An entry of a layered list: a record with its layer and its number within the layer.
struct HCBITMAPI {
    HCBITMAP bitmap;
    int32_t layer;
    int32_t index;
};
static_assert(sizeof(HCBITMAPI) == 56);
static_assert(offsetof(HCBITMAPI, layer) == 48);
static_assert(offsetof(HCBITMAPI, index) == 52);

// Bitmap records.
CORVANE_EXTERN_C CORVANE_EXPORT int32_t _bitmap_create(HCBITMAP* out, uint32_t format, float x, float y,
                                                       int32_t width, int32_t height, int32_t zeroFill);
// A block of at least `size` bytes with 64-byte alignment, or null.
CORVANE_EXTERN_C CORVANE_EXPORT void* _bitmap_alloc(uint32_t size);
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_free(void* p);
// Bytes per row, rounded up to 64; 0 when the row does not fit an int32.
CORVANE_EXTERN_C CORVANE_EXPORT int32_t _bitmap_pitch(int32_t width, uint32_t format, int32_t bits);
CORVANE_EXTERN_C CORVANE_EXPORT int32_t _bitmap_pixel(uint32_t format, int32_t bits);
// A copy with its own pixels at the source's place, depth 0; all zeros when
// the source has no pixels or a size below 1.
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_duplicate(HCBITMAP* out, const HCBITMAP* src);
