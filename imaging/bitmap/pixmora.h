// The bitmap library's interface (libPixmora.so): positioned bitmap records,
// their allocator, and the operations that combine, scale, blur, layer, load,
// save and fill them. Plain C functions, callable from any thread; only the
// allocator locks, so one bitmap must not be written by two threads at once.
// Failure is reported by 0, null or an unchanged record, never by a message.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/export.h"
#include "platform/core/win_types.h"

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

// Scaling. Rectangles are left, top, right, bottom (exclusive); the result
// takes the rectangle's size and its left and top as x and y. Resampling is
// linear (the JPEG/imaging library's resize, mode 100) and works on one- and
// four-byte pixels. An empty rectangle, a bitmap without pixels or a failed
// allocation leaves the bitmap as it was; the old block is freed only after
// the new one is complete, and in-place calls keep `depth`.
CORVANE_EXTERN_C CORVANE_EXPORT int32_t _bitmap_scale_to_roughly(const HCBITMAP* src, HCBITMAP* out, const RECT* r);
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_scale_to(HCBITMAP* b, const RECT* r);
// part lies inside b's pixels.
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_scale_part_to(HCBITMAP* b, const RECT* part, const RECT* target);
// b's pixels centred in a zero-filled bitmap at least as large.
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_extend_to(HCBITMAP* b, const RECT* r);
// One-byte bitmaps only: b resampled into inner, its edge bytes replicated out to outer.
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_scale_extend_to(HCBITMAP* b, const RECT* outer, const RECT* inner);
// Reduces a buffer of 4-byte pixels to exactly targetWidth × targetHeight:
// averaging passes (4:1 or 2:1) alternate between src and buf, then a
// nearest-neighbour step writes packed rows (4 × targetWidth bytes apart)
// into the other buffer, which is returned; src is a work buffer. Both
// buffers must hold the rows each pass writes at their pitch; no alignment or
// row padding is needed. Null for a size below 1 or a null buffer.
CORVANE_EXTERN_C CORVANE_EXPORT uint8_t* compress_bgra_to_size(uint8_t* src, int32_t srcPitch, int32_t srcWidth,
                                                              int32_t srcHeight, uint8_t* buf, int32_t bufPitch,
                                                              int32_t targetWidth, int32_t targetHeight);

// Blur and effects, in place. The mask calls work on ALPH bitmaps. The image
// effects take a 4-byte image and an ALPH mask of its size (the light map
// needs only to cover the image's rectangle; the texture is a 4-byte bitmap)
// and do nothing unless the strength (first float) is at least 0.01; NaN,
// infinite or out-of-range arguments do nothing either. Colours are clamped
// to 0..255.
// Grows the mask by r = min(radius, 128) on every side (moving it by −r) and
// blurs it; strength above 0.01 multiplies by 1 / (1 − min(strength, 0.99)).
// A failed allocation keeps the old bitmap.
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_blur(HCBITMAP* b, int32_t radius, float strength);
// 1-2-1 smoothing: mode 'H' (0x48) along rows, 'V' (0x56) along columns, 'HV' (0x4856) both.
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_thick(HCBITMAP* b, int32_t ignored, int32_t mode);
// level >= 1 stretches 0 .. 254 − level over 0 .. 255; invert turns the result around.
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_expend(HCBITMAP* b, int32_t level, int32_t invert);
// Darkens (amount < 0.25) or lightens (amount > 0.25) the image toward the mask's blurred edge.
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_hunch(HCBITMAP* image, const HCBITMAP* mask, float radius, float amount);
// Relief along the mask's edges lit from `angle` (radians); depth below 3 does nothing.
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_emboss(HCBITMAP* image, const HCBITMAP* mask, float depth,
                                                    float blurRadius, float angle);
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_twoside(HCBITMAP* image, const HCBITMAP* mask, float depth,
                                                     float blurRadius, float angle);
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_light(HCBITMAP* image, const HCBITMAP* lightMap, float strength,
                                                   float level);
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_bump(HCBITMAP* image, const HCBITMAP* bumpMap, float strength,
                                                  float height);
// Mixes the texture in; above 0.99 the image takes the texture's block and
// the texture is left without pixels.
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_texture(HCBITMAP* image, HCBITMAP* texture, float strength);

// Image files. Paths are UTF-8; a backslash is taken as "/". A path may begin with
// a prefix naming a folder: two separators, "$", a name and a separator, the
// name being the start of "program" (the folder holding the program's
// folder), "profile" (program + "/Profile") or "desktop" ($HOME/Desktop),
// ignoring case. A file's type comes from its contents: PNG, JPEG, GIF (the
// first frame), BMP, TIFF or TGA, at most 32,767 pixels a side and 2^26 in
// all. A loaded bitmap belongs to the caller, who frees its pixels.
//
// out = in with its prefix expanded and backslashes written as "/"; always 1. out
// must hold 255 + strlen(in) + 1 bytes.
CORVANE_EXTERN_C CORVANE_EXPORT int32_t FNameProtocol(const char* in, char* out);
// The pattern file profile/CG/<set>/<file>: 1 with its canonical path in out
// when it exists; 0 with the built path in out (when it fits `size`) when it
// does not; 0 with out untouched when set or file is empty, ".", ".." or
// holds a separator.
CORVANE_EXTERN_C CORVANE_EXPORT int32_t patFNameProtocol(const char* set, const char* file, char* out, int32_t size);
// A new ALPH bitmap at (0, 0) of the file's BT.601 luma (alpha ignored); 0 and
// out untouched when the file cannot be read.
CORVANE_EXTERN_C CORVANE_EXPORT int32_t _LoadBitmap8(const char* path, HCBITMAP* out);
// A new IMGE bitmap at (0, 0); a file without an alpha channel, or whose
// alpha is 0 everywhere, loads opaque.
CORVANE_EXTERN_C CORVANE_EXPORT int32_t _LoadBitmap32(const char* path, HCBITMAP* out);
// As above after expanding the prefix; out is zeroed first, and a path whose
// expansion needs 1,024 bytes or more gives 0.
CORVANE_EXTERN_C CORVANE_EXPORT int32_t LoadBitmap8(const char* path, HCBITMAP* out);
CORVANE_EXTERN_C CORVANE_EXPORT int32_t LoadBitmap32(const char* path, HCBITMAP* out);
// The pattern file of patFNameProtocol; out is zeroed first.
CORVANE_EXTERN_C CORVANE_EXPORT int32_t patLoadBitmap8(const char* set, const char* file, HCBITMAP* out);
CORVANE_EXTERN_C CORVANE_EXPORT int32_t patLoadBitmap32(const char* set, const char* file, HCBITMAP* out);
// An 8-bit grey TGA file of the bytes as given (a TGA reader shows the last
// row on top), with the trailer text "TESSALVON TGA WRITOR". Sizes outside
// 1..65535 write nothing.
CORVANE_EXTERN_C CORVANE_EXPORT void WriteTga8(const char* path, const uint8_t* pixels, int32_t width,
                                               int32_t height);
// width × height B, G, R, A pixels, rows packed, saved as the type the
// extension names: .tga (32-bit), .bmp (32-bit), .jpg (quality 100, no
// alpha) or .gif (at most 255 colours, alpha below 128 transparent). 1 on
// success; 0 and no file otherwise. Files are written under a temporary name
// and renamed when complete.
CORVANE_EXTERN_C CORVANE_EXPORT int32_t WriteTga32(const char* path, const uint8_t* pixels, int32_t width,
                                                   int32_t height);

// Gradient fills: each writes four bytes per pixel, `width` pixels per row;
// the row padding, x, y and depth stay. The ramp fills read colours from 256
// entries built from the stops: stopColors (four bytes per stop in pixel byte
// order), stopPositions (0..1, clamped), stopMidpoints (one per interval,
// 0.001..0.999), at least one stop read whatever stopCount says; repeat above
// 1 repeats the ramp, mirrored when wrapMode is 0. Only the direct fill checks
// for IMGE; the others need four bytes per pixel and do nothing otherwise.
// Along `angle` (radians) from one corner to the opposite one.
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_linear_pattern_direct(HCBITMAP* b, int32_t stopCount,
                                                                   const uint8_t* stopColors,
                                                                   const float* stopPositions,
                                                                   const float* stopMidpoints, float angle,
                                                                   int32_t repeat, int32_t wrapMode);
// By distance from the centre (the corners reach the ramp's end).
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_linear_pattern_round(HCBITMAP* b, int32_t stopCount,
                                                                  const uint8_t* stopColors,
                                                                  const float* stopPositions,
                                                                  const float* stopMidpoints, int32_t ignored,
                                                                  int32_t repeat, int32_t wrapMode);
// By the angle around the centre, turned by `angle`: start to end and back
// once (wrapMode not 0) or twice per turn.
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_linear_pattern_fan(HCBITMAP* b, int32_t stopCount,
                                                                const uint8_t* stopColors, const float* stopPositions,
                                                                const float* stopMidpoints, float angle,
                                                                int32_t repeat, int32_t wrapMode);
// By the larger axis distance from the centre.
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_linear_pattern_rect(HCBITMAP* b, int32_t stopCount,
                                                                 const uint8_t* stopColors,
                                                                 const float* stopPositions,
                                                                 const float* stopMidpoints, int32_t ignored,
                                                                 int32_t repeat, int32_t wrapMode);
// quadCorners: x0, y0 .. x3, y3 in the unit square −1..1, evaluated turned by
// 180 degrees; the ramp runs from the edges (start) to the centre (end).
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_linear_pattern_quadrangle(
    HCBITMAP* b, int32_t stopCount, const uint8_t* stopColors, const float* stopPositions,
    const float* stopMidpoints, int32_t ignored, int32_t repeat, int32_t wrapMode, const float* quadCorners);
// Four corner colours (byte c of each value is channel c) mixed with corner
// weights inside the quadrangle; 0 outside. Corner k uses entry
// min(k, max(stopCount − 1, 0)).
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_linear_pattern_quadpoints(HCBITMAP* b, int32_t stopCount,
                                                                       const uint32_t* cornerColors, int32_t ignored,
                                                                       const float* cornerWeights, int32_t ignored2,
                                                                       int32_t ignored3, int32_t ignored4,
                                                                       const float* quadCorners);
// The same over the whole bitmap: top left, top right, bottom left, bottom right.
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_linear_pattern_4point(HCBITMAP* b, int32_t stopCount,
                                                                   const uint32_t* cornerColors, int32_t ignored,
                                                                   const float* cornerWeights);
// Ramp colours picked by the bytes of an image file loaded at 8 bits and
// scaled to the bitmap; a missing or unreadable file gives the direct fill
// at angle 0.
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_linear_pattern_file(HCBITMAP* b, int32_t stopCount,
                                                                 const uint8_t* stopColors,
                                                                 const float* stopPositions,
                                                                 const float* stopMidpoints, const char* path,
                                                                 int32_t repeat, int32_t wrapMode);
// The same with a given ALPH pattern at least as large as the bitmap (else nothing).
CORVANE_EXTERN_C CORVANE_EXPORT void _bitmap_linearsrc_pattern_file(HCBITMAP* b, int32_t stopCount,
                                                                    const uint8_t* stopColors,
                                                                    const float* stopPositions,
                                                                    const float* stopMidpoints, HCBITMAP pattern,
                                                                    int32_t repeat, int32_t wrapMode);

// A layered list of positioned bitmaps. Entries carry a layer and a number
// within it; they are walked in stacking order (greatest `depth` first, equal
// depths in list order) through handles (position + 1) << 16 | (depth + 1),
// 0 meaning none, so the list holds at most 65,535 entries and depths 0..65,534
// (others are never walked). The list owns its entries' pixel blocks; records
// copied out share them. Used by one thread at a time. Ended by release();
// there is no virtual destructor, so the slots stay these fourteen.
class BITMAPS {
public:
    virtual void release() = 0;                // frees every entry's pixels and the list
    virtual int32_t layer_total() = 0;         // sum of (layer + 1) over all entries
    virtual int32_t layer_count() = 0;         // highest layer + 1, 0 when none
    virtual int32_t count(int32_t layer) = 0;  // entries of that layer
    // The n-th entry of the layer in list order; 0 and out untouched when none.
    virtual int32_t get(int32_t layer, int32_t n, HCBITMAP* out) = 0;
    virtual uint32_t first() = 0;
    // Copies the handle's entry to out and returns the following handle; a
    // handle outside the list gives 0 with out zeroed.
    virtual uint32_t next(uint32_t handle, HCBITMAP* out) = 0;
    // Replaces the n-th entry of the layer (freeing its pixels) or appends one;
    // the list then owns the pixels. A negative n, or a full list, does nothing.
    virtual void set(int32_t layer, int32_t n, const HCBITMAP* bitmap) = 0;
    // Renumbers the layer from index up and inserts at list position index,
    // filling a gap with empty entries. A negative index, or one that would
    // pass the limit, does nothing.
    virtual void insert(int32_t layer, int32_t index, const HCBITMAP* bitmap) = 0;
    virtual void clear() = 0;  // frees every entry's pixels and empties the list
    virtual void detach() = 0; // empties the list, freeing nothing
    virtual void offset(float dx, float dy) = 0;
    // A new zero-filled IMGE bitmap over the union of the walked entries that
    // hold pixels, with each IMGE entry blended over it in walk order (all
    // zeros when there is none); the caller owns it.
    virtual HCBITMAP* flatten(HCBITMAP* out) = 0;
    // The same with the colour left premultiplied by alpha; entries of another
    // pixel size than 4 bytes are skipped.
    virtual HCBITMAP* flatten_unnormalised(HCBITMAP* out) = 0;

protected:
    ~BITMAPS() = default;
};

// A new empty list, or null when it cannot be allocated.
CORVANE_EXTERN_C CORVANE_EXPORT BITMAPS* _bitmaps_create();
