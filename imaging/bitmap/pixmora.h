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

// Operation codes of the blitter (three-letter codes have a zero top byte).
inline constexpr uint32_t COPY = PixmoraCode('C', 'O', 'P', 'Y');
inline constexpr uint32_t BACK = PixmoraCode('B', 'A', 'C', 'K');
inline constexpr uint32_t FORE = PixmoraCode('F', 'O', 'R', 'E');
inline constexpr uint32_t SUB = PixmoraCode('\0', 'S', 'U', 'B');
inline constexpr uint32_t ADD = PixmoraCode('\0', 'A', 'D', 'D');
inline constexpr uint32_t MUL = PixmoraCode('\0', 'M', 'U', 'L');
inline constexpr uint32_t MULX = PixmoraCode('M', 'U', 'L', 'X');
inline constexpr uint32_t MAX = PixmoraCode('\0', 'M', 'A', 'X');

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

// Compositing of two placed 8-bit bitmaps over their overlap; the source lands
// at floor(src.x − dst.x + 0.5), likewise in y. Formats that do not fit the
// operation, or an empty overlap, leave the destination untouched.
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_copy(HCBITMAP* dst, const HCBITMAP* src);          // same format
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_combine_back(HCBITMAP* dst, const HCBITMAP* src);  // ALPH
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_combine_fore(HCBITMAP* dst, const HCBITMAP* src);  // ALPH or IMGE
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_combine_sub(HCBITMAP* dst, const HCBITMAP* src);   // ALPH
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_combine_add(HCBITMAP* dst, const HCBITMAP* src);   // ALPH
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_multiply(HCBITMAP* dst, const HCBITMAP* src);      // ALPH
// As _bitmap_multiply, then every destination byte outside the overlap becomes 0.
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_multiply_clamp(HCBITMAP* dst, const HCBITMAP* src);
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_combine_max(HCBITMAP* dst, const HCBITMAP* src);   // ALPH

// The raw layer: pointers to row 0, pitches in bytes. It trusts its arguments
// (every row it names lies inside its buffer); null pointers and sizes below 1
// do nothing. "Pads" means the bytes from 4 × width to the pitch become 0.
CORVANE_EXTERN_C CORVANE_EXPORT void _image_copy(uint8_t* dst, int32_t dstPitch, const uint8_t* src,
                                                 int32_t srcPitch, int32_t rows);
CORVANE_EXTERN_C CORVANE_EXPORT void _image_copy_part(uint8_t* dst, int32_t dstPitch, const uint8_t* src,
                                                      int32_t srcPitch, int32_t rowBytes, int32_t rows);
// As _image_copy, upside down.
CORVANE_EXTERN_C CORVANE_EXPORT void _image_copy_r(uint8_t* dst, int32_t dstPitch, const uint8_t* src,
                                                   int32_t srcPitch, int32_t rows);
// Every byte outside [left, right) × [top, bottom) takes the value; a rectangle
// empty after clamping to the image leaves nothing out.
CORVANE_EXTERN_C CORVANE_EXPORT void _image_setborder_r_8(uint8_t* pixels, int32_t pitch, int32_t height,
                                                          int32_t left, int32_t top, int32_t right,
                                                          int32_t bottom, uint8_t value);
// byte × trunc(factor × 65536 + 0.5) >> 16, saturated to 0..255; NaN does nothing.
CORVANE_EXTERN_C CORVANE_EXPORT void _image_multiply(uint8_t* pixels, int32_t pitch, int32_t rowBytes,
                                                     int32_t rows, float factor);
// colour is the pixel's 32-bit value (B in the low byte). Pads.
CORVANE_EXTERN_C CORVANE_EXPORT void _image_setcolor_32(uint8_t* pixels, int32_t pitch, uint32_t colour,
                                                        int32_t width, int32_t rows);
CORVANE_EXTERN_C CORVANE_EXPORT void _image_setalpha_32(uint8_t* pixels, int32_t pitch, uint8_t alpha,
                                                        int32_t width, int32_t rows); // pads
CORVANE_EXTERN_C CORVANE_EXPORT void _image_multiplyalpha_32(uint8_t* pixels, int32_t pitch, uint8_t alpha,
                                                             int32_t width, int32_t rows); // pads
// B, G, R of colour, A = mask × colour's A / 255. Pads.
CORVANE_EXTERN_C CORVANE_EXPORT void _image_map_8_to_32(uint8_t* dst, int32_t dstPitch, const uint8_t* src8,
                                                        int32_t srcPitch, int32_t width, int32_t rows,
                                                        uint32_t colour);
// A = mask × A / 255; nothing else is written.
CORVANE_EXTERN_C CORVANE_EXPORT void _image_multiply_8_to_32(uint8_t* dst, int32_t dstPitch, const uint8_t* src8,
                                                             int32_t srcPitch, int32_t width, int32_t rows);
// Premultiplied to straight colour: c × 255 / A when c < A, else 255. Pads.
CORVANE_EXTERN_C CORVANE_EXPORT void _image_shaped_to_unshaped(uint8_t* dst, int32_t dstPitch, const uint8_t* src,
                                                               int32_t srcPitch, int32_t width, int32_t rows);
// box = {left, top, right, bottom} of the non-zero pixels, exclusive; all −1 when none. Returns box.
CORVANE_EXTERN_C CORVANE_EXPORT int32_t* _image_bound_check_8(int32_t* box, const uint8_t* pixels, int32_t pitch,
                                                              int32_t width, int32_t height);
CORVANE_EXTERN_C CORVANE_EXPORT int32_t* _image_bound_check_32(int32_t* box, const uint8_t* pixels, int32_t pitch,
                                                               int32_t width, int32_t height);
// Straight-alpha source over destination on 4-byte pixels, colours clamped to 255.
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_bitblt_fore_image(uint8_t* dst, int32_t dstPitch, const uint8_t* src,
                                                               int32_t srcPitch, int32_t width, int32_t height);
// The same blend leaving the colour premultiplied by the resulting alpha.
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_bitblt_fore_image_no(uint8_t* dst, int32_t dstPitch,
                                                                  const uint8_t* src, int32_t srcPitch,
                                                                  int32_t width, int32_t height);
